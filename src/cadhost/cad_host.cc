#include "cadhost/cad_host.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <unordered_map>

#include <pugixml.hpp>

#include "cadhost/file_fingerprint.h"
#include "cadhost/files.h"
#include "cadhost/ncz.h"
#include "host/errors.h"
#include "host/numbers.h"

namespace kroki::cadhost {

using host::HostError;
using host::HostObject;

namespace {

// A layer of whichever drawing is active when it is called.
class CadLayer final : public host::HostLayer {
 public:
  CadLayer(CadHost& host, int index) : host_(host), index_(index) {}

  int Index() const override { return index_; }
  std::string Name() const override { return Get().name; }
  int Colour() const override { return Get().colour; }
  void SetColour(int colour) override {
    Layer& layer = Mutable();
    layer.colour = colour;
    // Keep the property document's colour in step.
    pugi::xml_document document;
    if (document.load_string(layer.properties_xml.c_str()) && document.document_element()) {
      pugi::xml_node node = document.document_element().child("LayerColor");
      if (!node) node = document.document_element().append_child("LayerColor");
      node.text().set(colour);
      std::ostringstream out;
      document.save(out, "", pugi::format_raw | pugi::format_no_declaration);
      layer.properties_xml = out.str();
    }
  }
  bool IsOn() const override { return Get().on; }
  void TurnOn(bool on) override { Mutable().on = on; }
  bool IsLocked() const override { return Get().locked; }
  void SetLocked(bool locked) override { Mutable().locked = locked; }
  std::string PropertiesXml() const override { return Get().properties_xml; }
  void SetPropertiesXml(const std::string& xml) override {
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_string(xml.c_str());
    if (!parsed) {
      throw HostError("layer \"" + Get().name + "\": the property document is not well-formed XML (" +
                      parsed.description() + ")");
    }
    Layer& layer = Mutable();
    layer.properties_xml = xml;
    // The colour property and the layer's colour are one value.
    if (pugi::xml_node colour = document.document_element().child("LayerColor")) {
      layer.colour = colour.text().as_int(layer.colour);
    }
  }

 private:
  const Layer& Get() const { return host_.Active().LayerAt(index_); }
  Layer& Mutable() { return host_.Active().MutableLayerAt(index_); }

  CadHost& host_;
  int index_;
};

// Keeps the snapshot of drawing indices taken at BeginScan and reads each
// object as it is when visited.
class CadScanCursor final : public host::ScanCursor {
 public:
  CadScanCursor(std::weak_ptr<Document> document, std::vector<int> indices, host::HostEnumSet layers,
                host::HostEnumSet types)
      : raw_document_(document.lock().get()),
        document_(std::move(document)),
        indices_(std::move(indices)),
        layers_(std::move(layers)),
        types_(std::move(types)) {}

  bool NextObject(HostObject& holder) override {
    if (!Next()) return false;
    holder = *current_object_;
    return true;
  }

  bool Next() override {
    current_object_ = nullptr;
    // The drawing may have been closed during the scan. Checking expiry is
    // a plain load; locking the weak pointer per object would not be.
    if (document_.expired()) {
      current_ = -1;
      return false;
    }
    const Document* document = raw_document_;
    while (next_ < indices_.size()) {
      const int index = indices_[next_++];
      if (!document->Exists(index)) continue;
      const HostObject& object = document->Get(index);
      if (!layers_.Matches(object.LayerIndex()) || !types_.Matches(object.TypeCode())) continue;
      current_object_ = &object;
      current_ = index;
      return true;
    }
    current_ = -1;
    return false;
  }

  const HostObject& Current() const override {
    if (!current_object_) throw HostError("the scan has no current object");
    return *current_object_;
  }

  int CurrentIndex() const override { return current_; }

 private:
  const Document* raw_document_;  // valid while document_ has not expired
  std::weak_ptr<Document> document_;
  std::vector<int> indices_;
  std::size_t next_ = 0;
  int current_ = -1;
  const HostObject* current_object_ = nullptr;
  host::HostEnumSet layers_;
  host::HostEnumSet types_;
};

}  // namespace

class CadLayers final : public host::HostLayers {
 public:
  explicit CadLayers(CadHost& host) : host_(host) {}

  int LayerCount() const override { return host_.Active().LayerSlots(); }
  bool Exists(int index) const override { return host_.HasActive() && host_.Active().LayerExists(index); }
  host::HostLayer& LayerAt(int index) override {
    host_.Active().LayerAt(index);  // throws for an empty index
    auto& slot = handles_[index];
    if (!slot) slot = std::make_unique<CadLayer>(host_, index);
    return *slot;
  }
  int IndexOf(const std::string& name) const override { return host_.Active().IndexOfLayer(name); }
  int AddLayer(const std::string& name, int colour) override { return host_.Active().AddLayer(name, colour); }
  void DeleteLayer(int index, bool with_objects) override { host_.Active().DeleteLayer(index, with_objects); }

 private:
  CadHost& host_;
  std::unordered_map<int, std::unique_ptr<CadLayer>> handles_;
};

CadHost::CadHost() : layers_(std::make_unique<CadLayers>(*this)) {}

CadHost::~CadHost() = default;

template <typename F>
void CadHost::Notify(F&& f) {
  // A copy, so that a listener may unsubscribe while being told.
  const std::vector<host::ViewListener*> listeners = listeners_;
  for (host::ViewListener* listener : listeners) f(*listener);
}

Document& CadHost::NewDocument() { return AdoptDocument(std::make_unique<Document>()); }

Document& CadHost::AdoptDocument(std::unique_ptr<Document> document) {
  // As read or made: nothing of it is unsaved yet.
  document->MarkUnmodified();
  documents_.push_back(std::shared_ptr<Document>(std::move(document)));
  Notify([](host::ViewListener& l) { l.OnActiveDrawingChanged(); });
  return *documents_.back();
}

Document& CadHost::Active() {
  if (documents_.empty()) throw HostError("no drawing is open");
  return *documents_.back();
}

const Document& CadHost::Active() const {
  if (documents_.empty()) throw HostError("no drawing is open");
  return *documents_.back();
}

host::HostLayers& CadHost::Layers() { return *layers_; }

host::HostScan CadHost::BeginScan(const std::optional<host::HostWorldType>& window, const host::HostEnumSet& layers,
                                  const host::HostEnumSet& types) {
  Active();  // throws when nothing is open
  const std::shared_ptr<Document>& document = documents_.back();
  std::vector<int> indices =
      window           ? (layers.Empty() ? document->Query(*window) : document->Query(*window, layers.AsVariant()))
      : layers.Empty() ? document->AllIndices()
                       : document->OnLayers(layers.AsVariant());
  return host::HostScan(std::make_unique<CadScanCursor>(document, std::move(indices), layers, types));
}

HostObject CadHost::ReadObject(int index) const { return Active().Get(index); }

void CadHost::ReplaceObject(int index, const HostObject& object) { Active().Replace(index, object); }

void CadHost::DeleteObject(int index) { Active().Delete(index); }

int CadHost::AddObject(const HostObject& object) { return Active().Add(object); }

std::unique_ptr<host::HostApp> CadHost::CopyForWorker() const {
  auto copy = std::make_unique<CadHost>();
  copy->CopyStateFrom(*this);
  copy->AdoptDocument(Active().Copy());
  return copy;
}

std::shared_ptr<const host::HostDrawing> CadHost::ShareActiveDrawing() const {
  if (documents_.empty()) return nullptr;
  return documents_.back();
}

host::DrawingNumbers CadHost::NextNumbers() const { return {Active().NextIndex(), Active().LayerSlots()}; }

void CadHost::SkipNumbersBelow(const host::DrawingNumbers& numbers) {
  Document& document = Active();
  if (numbers.next_object > document.NextIndex()) document.ReserveIndicesBelow(numbers.next_object);
  if (numbers.next_layer > document.LayerSlots()) document.ReserveLayerSlots(numbers.next_layer);
}

void CadHost::HighlightObject(int index, int mode) {
  Active().Get(index);  // throws for an empty index
  Notify([&](host::ViewListener& l) { l.OnHighlight(index, mode); });
}

void CadHost::ZoomWindow(const host::HostWorldType& window, int) {
  Notify([&](host::ViewListener& l) { l.OnZoom(window); });
}

void CadHost::Redraw() {
  Notify([](host::ViewListener& l) { l.OnRedraw(); });
}

void CadHost::Regen() {
  Notify([](host::ViewListener& l) { l.OnRegen(); });
}

void CadHost::ProgressBegin(const std::string& caption, int total) {
  Notify([&](host::ViewListener& l) { l.OnProgressBegin(caption, total); });
}

void CadHost::ProgressStep(int done) {
  Notify([&](host::ViewListener& l) { l.OnProgressStep(done); });
}

void CadHost::ProgressEnd() {
  Notify([](host::ViewListener& l) { l.OnProgressEnd(); });
}

void CadHost::Subscribe(host::ViewListener* listener) {
  if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) {
    listeners_.push_back(listener);
  }
}

void CadHost::Unsubscribe(host::ViewListener* listener) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void CadHost::OpenDrawing(const std::string& path, int, int) {
  // Taken before the read: a save that finds other bytes in the file than
  // these would overwrite someone else's work.
  const std::optional<FileFingerprint> before = FingerprintOf(path);
  std::unique_ptr<Document> document = ReadDrawing(path);
  document->SetPath(std::filesystem::absolute(path).string());
  document->SetOnDisk(before);
  AdoptDocument(std::move(document));
}

void CadHost::OpenTemplate(const std::string& path, int) {
  // The file read before, unchanged since (same file, size and time):
  // a copy of what it held then.
  const std::optional<FileStamp> stamp = StampOf(path);
  if (stamp && template_ && template_->path == path && template_->stamp == *stamp) {
    AdoptDocument(template_->document->Copy());
    return;
  }
  std::unique_ptr<Document> document = ReadDrawing(path);
  document->SetPath("");  // an untitled copy: saving needs a name
  if (stamp && StampOf(path) == stamp) {
    template_ = OpenedTemplate{path, *stamp, document->Copy()};
  } else {
    template_.reset();
  }
  AdoptDocument(std::move(document));
}

namespace {

// True when a and b name the same file (links followed); false when
// either does not exist.
bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  return !a.empty() && !b.empty() && std::filesystem::equivalent(a, b, error) && !error;
}

}  // namespace

void CadHost::SaveDrawingAs(const std::string& path) {
  Document& document = Active();
  const bool over_own_file = document.OnDisk() && SameFile(path, document.Path());
  const bool native = FileExtension(path) == ".ncz";
  // A drawing saved again to the file this host last wrote it to, with
  // only additions since, gets the additions appended: a run that saves
  // a growing drawing after every step (the sketch merge) then costs what
  // it adds, not the whole drawing each time. The file must be just as
  // this host left it (same stamp) and have one name only (appending
  // would change the content under every name, which a whole save never
  // does).
  if (native && over_own_file && document.OnlyAddedSinceSave() && document.SavedStamp()) {
    const std::optional<FileStamp> now = StampOf(path);
    if (now && *now == *document.SavedStamp() && now->links == 1) {
      AppendToNcz(document, path);
      document.MarkSaved();
      document.MarkUnmodified();
      document.SetSavedStamp(StampOf(path));
      return;
    }
  }
  // A file with the stamp this host's last save left is as it was left
  // (after an appending save the fingerprint is not taken again: that
  // would read the whole file); otherwise its bytes must be what was read
  // or last written whole.
  const bool as_left = document.SavedStamp() && StampOf(path) == document.SavedStamp();
  if (over_own_file && !as_left) {
    const std::optional<FileFingerprint> now = FingerprintOf(path);
    if (now && !now->SameContent(*document.OnDisk())) {
      throw host::FileError(path +
                            ": the drawing was changed on disk by another program or process since it was read; it is "
                            "not overwritten and nothing was saved (open it again to work on what it holds now)");
    }
  }
  WriteDrawing(document, path);
  // Its own file (a native save makes the file its own) holds everything;
  // an export to another file leaves it as changed as it was.
  if (over_own_file || native || SameFile(path, document.Path())) {
    document.MarkUnmodified();
  }
  // What the file holds now is the document's own work.
  if (document.OnDisk() && (over_own_file || native)) document.SetOnDisk(FingerprintOf(path));
  if (native) {
    document.SetPath(std::filesystem::absolute(path).string());
    document.MarkSaved();
    document.SetSavedStamp(StampOf(path));
  }
}

host::HostWorldType CadHost::DrawingExtent() const { return Active().Extent(); }

void CadHost::RunCommand(const std::string& command) {
  std::string normal = host::AsciiUpper(command);
  while (!normal.empty() && host::IsAsciiSpace(normal.back())) normal.pop_back();
  while (!normal.empty() && host::IsAsciiSpace(normal.front())) normal.erase(0, 1);
  if (normal == "CLOSE ACTIVEPROJECT") {
    Active();  // throws when nothing is open
    documents_.pop_back();
    Notify([](host::ViewListener& l) { l.OnActiveDrawingChanged(); });
    return;
  }
  if (normal == "REGEN") {
    Regen();
    return;
  }
  throw HostError("unknown host command \"" + command + "\"");
}

std::string CadHost::GetSystemValue(int code) const {
  if (code != 34) throw HostError("unknown system value " + std::to_string(code));
  const std::string& path = Active().Path();
  if (path.empty()) return "";
  std::string folder = std::filesystem::path(path).parent_path().string();
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

std::string CadHost::ActiveDrawingPath() const { return Active().Path(); }

bool CadHost::ActiveDrawingModified() const { return Active().Modified(); }

const Document& CadHost::DocumentAt(int index) const {
  if (index < 0 || index >= DocumentCount()) throw HostError("no open drawing " + std::to_string(index));
  return *documents_[static_cast<std::size_t>(index)];
}

void CadHost::ActivateDocument(int index) {
  DocumentAt(index);  // throws for an index out of range
  if (index + 1 == DocumentCount()) return;
  std::shared_ptr<Document> chosen = documents_[static_cast<std::size_t>(index)];
  documents_.erase(documents_.begin() + index);
  documents_.push_back(std::move(chosen));
  Notify([](host::ViewListener& l) { l.OnActiveDrawingChanged(); });
}

bool CadHost::ActivateDrawing(const std::string& path) {
  // The active one first: the usual case, and the one to keep when two
  // open documents came from the same file.
  for (int i = DocumentCount() - 1; i >= 0; --i) {
    const std::string& file = documents_[static_cast<std::size_t>(i)]->Path();
    if (file == path || SameFile(file, path)) {
      ActivateDocument(i);
      return true;
    }
  }
  return false;
}

void CadHost::SetCurrentLayer(int layer) { Active().SetCurrentLayer(layer); }

int CadHost::CurrentLayer() const { return Active().CurrentLayer(); }

host::DrawingUnits CadHost::Units() const { return Active().Units(); }

void CadHost::SetUnits(host::DrawingUnits units) { Active().SetUnits(units); }

}  // namespace kroki::cadhost
