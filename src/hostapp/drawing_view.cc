/*
 * Shows the active drawing in a widget and turns mouse and key input into view changes and pick
 * answers. Painting has two layers: the drawing is kept as an image that is reused while it still
 * fits, and highlights and pick marks are drawn over it on each paint. Zooms and pans go through
 * SetGeometry, which also remembers the view of each drawing. A pick blocks its caller in a nested
 * event loop in RunPick; the handlers find it through pick_, fill in the answer and quit the loop.
 * Host events can arrive while that loop runs, so a change of drawing cancels the pick.
 */
#include "hostapp/drawing_view.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <QPointer>
#include <QResizeEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "cadhost/object_hit.h"
#include "host/errors.h"
#include "hostapp/view_image.h"

namespace kroki::hostapp {

namespace {

// Pixels the mouse may move between press and release and still click.
constexpr double kClickSlack = 4.0;
// Pixels around the cursor within which a click picks a line or a point.
constexpr double kPickPixels = 5.0;
// Zoom per wheel notch.
constexpr double kWheelFactor = 1.25;
// A full paint quicker than this is repeated on every mouse move while
// panning; a slower one is shifted and repainted once the mouse rests.
constexpr double kLivePanMs = 25.0;

constexpr cadhost::render::RgbColour kHighlightColour{255, 120, 0};
constexpr cadhost::render::RgbColour kPickedColour{0, 110, 230};
constexpr cadhost::render::RgbColour kHoverColour{0, 180, 255};

}  // namespace

// A drawing that is already open gets no entry in views_ here; the first paint or resize creates
// one that is not yet fitted and fits it.
DrawingView::DrawingView(cadhost::CadHost& host, QWidget* parent) : QWidget(parent), host_(host) {
  // Without tracking, move events come only while a button is held, and the cursor position, hover
  // mark and previews would not follow the mouse.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  // Qt then skips clearing the background, so paintEvent must fill the whole widget itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(200, 150);
  settle_.setSingleShot(true);
  settle_.setInterval(120);
  connect(&settle_, &QTimer::timeout, this, [this] {
    cache_stale_ = true;
    update();
  });
  host_.Subscribe(this);
  host_.SetPickProvider(this);
  last_count_ = host_.DocumentCount();
  shown_ = ActiveDocument();
}

// A pick may still be waiting in RunPick, further down the call stack. Its Pick lives in that
// stack frame, so it can still be marked unanswered here and its loop told to quit.
DrawingView::~DrawingView() {
  if (pick_) {
    pick_->answered = false;
    if (pick_->loop) pick_->loop->quit();
    pick_ = nullptr;
  }
  qApp->removeEventFilter(this);
  host_.Unsubscribe(this);
  // Another provider may have taken over since the constructor ran, and it must stay registered.
  if (host_.GetPickProvider() == this) host_.SetPickProvider(nullptr);
}

const cadhost::Document* DrawingView::ActiveDocument() const { return host_.HasActive() ? &host_.Active() : nullptr; }

// The common path for zooming and panning. Storing the view as fitted keeps paintEvent and later
// resizes from replacing it with a fit to the whole drawing.
void DrawingView::SetGeometry(const ViewGeometry& geometry) {
  geometry_ = geometry;
  if (shown_) views_[shown_] = {geometry_, true};
  update();
}

void DrawingView::ZoomExtent() {
  const cadhost::Document* document = ActiveDocument();
  if (!document) return;
  host::HostWorldType extent = document->Extent();
  if (extent.IsNull()) return;
  SetGeometry(ViewGeometry::Fit(extent, width(), height()));
}

void DrawingView::ZoomToWindow(const host::HostWorldType& window) {
  if (window.IsNull()) return;
  SetGeometry(ViewGeometry::Fit(window, width(), height(), 0.0));
}

// The background setting is part of the cached image, so the image must be painted again.
void DrawingView::SetDarkBackground(bool dark) {
  dark_ = dark;
  cache_stale_ = true;
  update();
}

void DrawingView::ZoomBy(double factor) { SetGeometry(geometry_.ZoomedAt(factor, width() / 2.0, height() / 2.0)); }

QString DrawingView::Prompt() const { return pick_ ? pick_->prompt : QString(); }

std::vector<int> DrawingView::PickedSoFar() const { return pick_ ? pick_->picked : std::vector<int>{}; }

// Converts the pixel distance to drawing units, so picking feels the same at each zoom: at 10
// pixels per unit the tolerance is 5 / 10 = 0.5 units.
double DrawingView::PickTolerance() const { return kPickPixels / geometry_.PixelsPerUnit(); }

// --- Picks ---------------------------------------------------------------

bool DrawingView::RunPick(Pick& pick) {
  // One pick at a time; without a drawing there is nothing to pick on.
  if (pick_ || !host_.HasActive()) return false;
  // The nested loop can process the deletion of this view; the guarded pointer becomes null when
  // that happens.
  QPointer<DrawingView> self(this);
  QEventLoop loop;
  pick.loop = &loop;
  // pick points into the caller's stack frame, so pick_ may be set only while this function is
  // running.
  pick_ = &pick;
  hover_.reset();
  setCursor(Qt::CrossCursor);
  // The filter sits on the application because the keyboard focus may be in another window while
  // the pick waits.
  qApp->installEventFilter(this);
  emit PromptChanged(pick.prompt);
  update();
  loop.exec();
  // No member may be touched past this point if the view is gone; the destructor has already
  // removed the filter.
  if (!self) return false;  // the view went away while waiting
  qApp->removeEventFilter(this);
  unsetCursor();
  pick_ = nullptr;
  hover_.reset();
  emit PromptChanged(QString());
  update();
  return pick.answered;
}

// Only records the result and stops the loop. pick_ stays set until RunPick resumes and clears it,
// so the Pick methods can still read their answer from their own Pick.
void DrawingView::EndPick(bool answered) {
  if (!pick_) return;
  pick_->answered = answered;
  if (pick_->loop) pick_->loop->quit();
}

void DrawingView::CancelPick() { EndPick(false); }

// Point picks have nothing to finish with, so for them this is a cancel too.
void DrawingView::FinishPick() {
  if (!pick_) return;
  // Ending an object pick with nothing picked is a cancel.
  EndPick(pick_->kind == PickKind::kObjects && !pick_->picked.empty());
}

// An empty result means the user cancelled, no drawing was open, or another pick was already
// waiting; the caller can't tell these apart. The other Pick methods share this rule.
std::optional<host::HostCoord> DrawingView::PickPoint(const std::string& prompt) {
  Pick pick;
  pick.kind = PickKind::kPoint;
  pick.prompt = QString::fromStdString(prompt);
  if (!RunPick(pick)) return std::nullopt;
  return pick.point;
}

std::optional<host::HostCoord> DrawingView::PickSecondPoint(const std::string& prompt, const host::HostCoord& from) {
  Pick pick;
  pick.kind = PickKind::kSecondPoint;
  pick.prompt = QString::fromStdString(prompt);
  pick.from = from;
  if (!RunPick(pick)) return std::nullopt;
  return pick.point;
}

// The preview is copied into the Pick, and only the clicked point is returned; placing the object
// is left to the caller.
std::optional<host::HostCoord> DrawingView::PickPlace(const std::string& prompt, const host::HostObject& preview) {
  Pick pick;
  pick.kind = PickKind::kPlace;
  pick.prompt = QString::fromStdString(prompt);
  pick.preview = preview;
  if (!RunPick(pick)) return std::nullopt;
  return pick.point;
}

std::optional<std::vector<int>> DrawingView::PickObjects(const std::string& prompt, const host::HostEnumSet& types,
                                                         host::PickCount count) {
  Pick pick;
  pick.kind = PickKind::kObjects;
  pick.prompt = QString::fromStdString(prompt);
  pick.types = types;
  pick.count = count;
  if (!RunPick(pick)) return std::nullopt;
  return pick.picked;
}

// For the point kinds any click is an answer. An object pick ignores a click that hits nothing of
// the wanted types and keeps waiting.
void DrawingView::Click(const QPointF& at) {
  if (!pick_) return;
  const host::HostCoord world = geometry_.ToWorld(at.x(), at.y());
  if (pick_->kind != PickKind::kObjects) {
    pick_->point = world;
    EndPick(true);
    return;
  }
  const cadhost::Document* document = ActiveDocument();
  if (!document) return;
  std::optional<int> hit = cadhost::ObjectAt(*document, world, PickTolerance(), pick_->types);
  if (!hit) return;
  // A pick of one ends at once, while a pick of several stays open until FinishPick or a cancel.
  if (pick_->count == host::PickCount::kOne) {
    pick_->picked = {*hit};
    EndPick(true);
    return;
  }
  // A second click on a picked object takes it out again.
  auto found = std::find(pick_->picked.begin(), pick_->picked.end(), *hit);
  if (found == pick_->picked.end()) {
    pick_->picked.push_back(*hit);
  } else {
    pick_->picked.erase(found);
  }
  update();
}

// --- Host events -----------------------------------------------------------

void DrawingView::OnHighlight(int index, int mode) {
  auto found = std::find(highlighted_.begin(), highlighted_.end(), index);
  // Mode 0 takes the mark away and any other mode adds it, at most once per index. The cached
  // image stays valid because marks are painted over it.
  if (mode == 0) {
    if (found != highlighted_.end()) highlighted_.erase(found);
  } else if (found == highlighted_.end()) {
    highlighted_.push_back(index);
  }
  update();
}

void DrawingView::OnZoom(const host::HostWorldType& window) { ZoomToWindow(window); }

void DrawingView::OnRedraw() {
  // A redraw shows the drawing as it is, without the marks of before.
  highlighted_.clear();
  update();
}

// Forces a full paint even when the drawing's revision and the view are unchanged.
void DrawingView::OnRegen() {
  cache_stale_ = true;
  update();
}

// The stored view must be dropped before shown_ moves on, since shown_ still names the previous
// drawing here. If the count goes from 3 to 2, that entry is erased; if it stays at 3, this was a
// switch and both views are kept.
void DrawingView::OnActiveDrawingChanged() {
  const int count = host_.DocumentCount();
  // Only the active drawing closes, so when there are fewer the one shown
  // until now is gone; when there are more, the active one is new (its
  // address may be that of one closed before).
  if (count < last_count_ && shown_) views_.erase(shown_);
  const cadhost::Document* active = ActiveDocument();
  if (count > last_count_ && active) views_.erase(active);
  last_count_ = count;
  shown_ = active;
  highlighted_.clear();
  // Indices picked so far belong to the previous drawing and would mean other objects in the new
  // one.
  if (pick_) CancelPick();
  auto found = active ? views_.find(active) : views_.end();
  if (found != views_.end()) {
    // The widget may have changed size while this drawing was not shown.
    geometry_ = found->second.geometry.Resized(width(), height());
  } else if (active) {
    host::HostWorldType extent = active->Extent();
    geometry_ = ViewGeometry::Fit(extent, width(), height());
    // An empty drawing is stored as not fitted, so paintEvent fits it once it has an extent.
    views_[active] = {geometry_, !extent.IsNull()};
  }
  cache_stale_ = true;
  update();
}

// --- Painting ----------------------------------------------------------------

bool DrawingView::CacheFits() const {
  const cadhost::Document* document = ActiveDocument();
  // The document is compared by address, which a later drawing may reuse; OnActiveDrawingChanged
  // therefore marks the cache stale as well. The pixel ratio changes when the window moves to a
  // screen with another scaling.
  return !cache_stale_ && !cache_.isNull() && cache_document_ == document && document &&
         cache_revision_ == document->Revision() && cache_geometry_ == geometry_ &&
         cache_.devicePixelRatio() == devicePixelRatioF();
}

void DrawingView::RepaintCache() {
  const cadhost::Document* document = ActiveDocument();
  if (!document) return;
  QElapsedTimer timer;
  timer.start();
  cadhost::render::PaintDetail detail = ScreenDetail();
  detail.dark_background = dark_;
  cache_ = PaintViewImage(*document, geometry_, devicePixelRatioF(), detail);
  // Nanoseconds to milliseconds. paintEvent compares this with kLivePanMs: 30,000,000 ns is 30 ms,
  // above 25, so panning shifts the old image instead of painting anew.
  last_paint_ms_ = static_cast<double>(timer.nsecsElapsed()) / 1e6;
  cache_geometry_ = geometry_;
  cache_document_ = document;
  cache_revision_ = document->Revision();
  cache_stale_ = false;
}

void DrawingView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), dark_ ? QColor(kDarkBackground) : QColor(Qt::white));
  const cadhost::Document* document = ActiveDocument();
  if (!document) {
    painter.setPen(QColor(120, 120, 120));
    painter.drawText(rect(), Qt::AlignCenter, tr("Açık çizim yok. Dosya > Aç ile bir çizim açın."));
    return;
  }
  // A drawing opened empty (a template being filled) is fitted once it
  // has something to show.
  DocumentView& state = views_[document];
  // The lookup above creates an unfitted entry for a drawing seen for the first time, which is
  // then fitted here.
  if (!state.fitted) {
    host::HostWorldType extent = document->Extent();
    if (!extent.IsNull()) {
      geometry_ = ViewGeometry::Fit(extent, width(), height());
      state = {geometry_, true};
    }
  }
  if (geometry_.IsEmpty()) return;
  if (!CacheFits()) {
    // Shifting works only for the same drawing at the same scale and view size, as the old image
    // is moved but not rescaled.
    const bool shift = panning_ && !cache_.isNull() && cache_document_ == document &&
                       cache_geometry_.PixelsPerUnit() == geometry_.PixelsPerUnit() &&
                       cache_geometry_.Width() == geometry_.Width() && cache_geometry_.Height() == geometry_.Height() &&
                       last_paint_ms_ > kLivePanMs;
    if (shift) {
      // Panning over a slow drawing: the last image moves with the mouse
      // and is painted anew when the mouse rests.
      cadhost::render::PagePoint old_centre = geometry_.ToScreen(cache_geometry_.Centre());
      // The offset is how far the old centre has moved from the middle. In an 800 by 600 view
      // panned 30 pixels right, the old centre is now at (430, 300), so the image is drawn at (30,
      // 0).
      painter.drawImage(QPointF(old_centre.x - width() / 2.0, old_centre.y - height() / 2.0), cache_);
      settle_.start();
    } else {
      RepaintCache();
      painter.drawImage(QPointF(0.0, 0.0), cache_);
    }
  } else {
    painter.drawImage(QPointF(0.0, 0.0), cache_);
  }

  const cadhost::render::PageFrame frame = geometry_.Frame(kScreenUnitsPerMm);
  if (!highlighted_.empty())
    cadhost::render::PaintMarked(*document, highlighted_, painter, frame, kHighlightColour, 3.0);
  if (!pick_) return;
  switch (pick_->kind) {
    case PickKind::kObjects:
      // Hover is painted first, so an object that is both hovered and picked shows the picked
      // colour on top.
      if (hover_) cadhost::render::PaintMarked(*document, {*hover_}, painter, frame, kHoverColour, 2.0);
      cadhost::render::PaintMarked(*document, pick_->picked, painter, frame, kPickedColour, 3.0);
      break;
    case PickKind::kSecondPoint:
      // Until the first mouse move there is no cursor position to draw the line to.
      if (mouse_inside_) {
        cadhost::render::PagePoint from = geometry_.ToScreen(pick_->from);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(QColor(0, 110, 230), 1.5, Qt::DashLine));
        painter.drawLine(QPointF(from.x, from.y), last_mouse_);
      }
      break;
    case PickKind::kPlace:
      if (mouse_inside_) {
        // Each paint moves a fresh copy, so the stored preview stays where it was and the moves
        // don't add up.
        host::HostObject preview = pick_->preview;
        const host::HostCoord at = geometry_.ToWorld(last_mouse_.x(), last_mouse_.y());
        // An object without an extent is placed by its first point instead of its centre.
        const host::HostCoord centre = preview.Extent().IsNull() ? preview.Point1() : preview.Extent().Centre();
        preview.Transform(centre, at, 1.0);
        cadhost::render::PaintMarkedObjects({preview}, painter, frame, kPickedColour, 1.5);
      }
      break;
    case PickKind::kPoint:
      break;
  }
}

// Refits a drawing that is not fitted yet, and also on the first resize, for which Qt reports an
// invalid old size. Otherwise the view is only adapted to the new size.
void DrawingView::resizeEvent(QResizeEvent* event) {
  geometry_ = geometry_.Resized(event->size().width(), event->size().height());
  const cadhost::Document* document = ActiveDocument();
  if (document) {
    DocumentView& state = views_[document];
    // Until the user zooms, a resize keeps the whole drawing in sight.
    if (!state.fitted || event->oldSize().isEmpty() || event->oldSize().width() <= 0) {
      host::HostWorldType extent = document->Extent();
      if (!extent.IsNull()) geometry_ = ViewGeometry::Fit(extent, width(), height());
      state.fitted = !extent.IsNull();
    }
    // Written directly because SetGeometry would mark the entry as fitted even when the drawing is
    // still empty.
    state.geometry = geometry_;
  }
  update();
}

// --- Mouse and keys ------------------------------------------------------------

void DrawingView::wheelEvent(QWheelEvent* event) {
  // Qt reports 120 per wheel notch: 240 is two notches and zooms by 1.25 * 1.25 = 1.5625, while
  // -120 zooms by 0.8. A purely horizontal scroll gives 0 and is ignored.
  const double notches = event->angleDelta().y() / 120.0;
  if (notches == 0.0) return;
  const QPointF at = event->position();
  SetGeometry(geometry_.ZoomedAt(std::pow(kWheelFactor, notches), at.x(), at.y()));
  event->accept();
}

// Nothing is picked on the press, because it may still become a pan; the release decides.
void DrawingView::mousePressEvent(QMouseEvent* event) {
  setFocus();
  press_ = event->position();
  press_button_ = event->button();
  panning_ = false;
  last_mouse_ = event->position();
}

void DrawingView::mouseMoveEvent(QMouseEvent* event) {
  const QPointF at = event->position();
  mouse_inside_ = true;
  const host::HostCoord world = geometry_.ToWorld(at.x(), at.y());
  emit CursorMoved(world.X(), world.Y());
  if (press_ && (press_button_ == Qt::LeftButton || press_button_ == Qt::MiddleButton)) {
    const QPointF moved = at - *press_;
    // The middle button pans at once, the left one only beyond the slack: a move of (3, 2) is
    // about 3.6 pixels and still a click, (3, 3) is about 4.2 and pans. Once panning, coming back
    // near the press point doesn't undo it.
    if (panning_ || press_button_ == Qt::MiddleButton || std::hypot(moved.x(), moved.y()) > kClickSlack) {
      panning_ = true;
      // The step counts from the previous move, not from the press, so the steps add up to the
      // mouse's path without repeating any of it.
      const QPointF step = at - last_mouse_;
      last_mouse_ = at;
      SetGeometry(geometry_.Panned(step.x(), step.y()));
      return;
    }
  }
  last_mouse_ = at;
  if (pick_) {
    if (pick_->kind == PickKind::kObjects) {
      const cadhost::Document* document = ActiveDocument();
      std::optional<int> hit =
          document ? cadhost::ObjectAt(*document, world, PickTolerance(), pick_->types) : std::optional<int>();
      // Repaints only when the hovered object changes, not on each mouse move.
      if (hit != hover_) {
        hover_ = hit;
        update();
      }
    } else if (pick_->kind != PickKind::kPoint) {
      // The dashed line or the preview follows the cursor, so each move needs a paint; a plain
      // point pick draws nothing and is left out.
      update();
    }
  }
}

void DrawingView::mouseReleaseEvent(QMouseEvent* event) {
  // Kept aside because the press state is cleared before the release is acted on.
  const bool was_panning = panning_;
  const Qt::MouseButton button = press_button_;
  press_.reset();
  press_button_ = Qt::NoButton;
  panning_ = false;
  // The end of a pan is not a click. With panning_ cleared, the next paint can't shift the old
  // image and paints the drawing at its final position.
  if (was_panning) {
    settle_.stop();
    update();
    return;
  }
  // A right click ends only object picks; during a point pick it does nothing.
  if (button == Qt::LeftButton) {
    Click(event->position());
  } else if (button == Qt::RightButton && pick_ && pick_->kind == PickKind::kObjects) {
    FinishPick();
  }
}

void DrawingView::mouseDoubleClickEvent(QMouseEvent* event) {
  // A double click of the middle button (the wheel) shows everything.
  if (event->button() == Qt::MiddleButton) {
    ZoomExtent();
    return;
  }
  // Qt's default treats a double click as another press, so the release that follows counts as a
  // click again.
  QWidget::mouseDoubleClickEvent(event);
}

// Enter and Space go through FinishPick, so with the focus here they cancel a point pick. Without
// a pick, they and Esc do nothing.
void DrawingView::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
      CancelPick();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      FinishPick();
      return;
    case Qt::Key_Plus:
      ZoomBy(kWheelFactor);
      return;
    case Qt::Key_Minus:
      ZoomBy(1.0 / kWheelFactor);
      return;
    case Qt::Key_Home:
      ZoomExtent();
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}

// Installed on the application only while RunPick waits. Keys sent to the view itself are left to
// keyPressEvent. Returning true consumes the key, so the other window doesn't act on it as well;
// Space is not taken here and can still be typed there.
bool DrawingView::eventFilter(QObject* watched, QEvent* event) {
  // While a pick waits, Esc cancels it and Enter ends an object pick
  // whichever window has the keyboard.
  if (pick_ && event->type() == QEvent::KeyPress && watched != this) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape) {
      CancelPick();
      return true;
    }
    if (pick_->kind == PickKind::kObjects && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
      FinishPick();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace kroki::hostapp
