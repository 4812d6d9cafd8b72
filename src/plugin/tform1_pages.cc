// The pages of the tool window: controls, captions and initial values.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "db/names.h"
#include "plugin/neighbour_names_model.h"
#include "plugin/profile_model.h"
#include "plugin/role_model.h"
#include "plugin/row_model.h"
#include "plugin/tform1.h"
#include "plugin/ui_text.h"

namespace kroki::plugin {
namespace {

// Builds a read view over a model it does not own: setModel leaves the model with its parent,
// which for the lists here is the form. The view itself has no parent until the caller puts it
// into a layout. The object name matters, because BuildChecksPage finds a grid again by it.
QTableView* MakeGrid(const char* name, QAbstractItemModel* model) {
  auto* grid = new QTableView;
  grid->setObjectName(name);
  grid->setModel(model);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setAlternatingRowColors(true);
  grid->verticalHeader()->setDefaultSectionSize(20);
  grid->verticalHeader()->setVisible(false);
  // Columns as wide as their caption and values, the last one filling the
  // rest.
  grid->horizontalHeader()->setStretchLastSection(true);
  // With this mode the header sets the widths itself and the user cannot drag them; the 40 pixels
  // below keep a column with a short caption and short values from shrinking further.
  grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  grid->horizontalHeader()->setMinimumSectionSize(40);
  return grid;
}

// The range is set before the value because a spin box clamps to the range it has at that moment,
// 0 to 99 by default: a value of 500 set first would become 99. Callers connect valueChanged after
// this returns, so the initial value is not written back to the window state.
QSpinBox* MakeSpin(const char* name, int value, int minimum, int maximum) {
  auto* spin = new QSpinBox;
  spin->setObjectName(name);
  spin->setRange(minimum, maximum);
  spin->setValue(value);
  return spin;
}

}  // namespace

// Makes a button that takes part in the command cycle: being in commands_, it is disabled by
// SetCommandsEnabled while a command runs and enabled again afterwards. The caller puts it into a
// layout, which gives it its parent.
QPushButton* TForm1::CommandButton(const char* name, const char* caption, void (TForm1::*handler)()) {
  auto* button = new QPushButton(U(caption));
  button->setObjectName(name);
  connect(button, &QPushButton::clicked, this, handler);
  commands_.push_back(button);
  return button;
}

// The button has no handler and is not in commands_. Hiding it explicitly keeps it hidden when the
// page around it is shown.
QPushButton* TForm1::HiddenButton(const char* name, const char* caption) {
  auto* button = new QPushButton(U(caption));
  button->setObjectName(name);
  button->setVisible(false);
  return button;
}

// Binds a hidden box straight to a bool. The pointer is kept by the connection, so the bool must
// live as long as the box; callers pass fields of the workspace's window state. The binding runs
// one way: a later change of the field does not move the box.
QCheckBox* TForm1::HiddenSwitch(const char* name, const char* caption, bool* value) {
  auto* box = new QCheckBox(U(caption));
  box->setObjectName(name);
  box->setChecked(*value);
  box->setVisible(false);
  connect(box, &QCheckBox::toggled, this, [value](bool on) { *value = on; });
  return box;
}

// --- "Ayarlar" ----------------------------------------------------------------------

QWidget* TForm1::BuildSettingsPage() {
  // Nests two levels of tabs. The two sketch pages come from one builder, told apart by its flag,
  // and both add their loaders to profile_loaders_, so one call of LoadProfileWidgets fills both.
  auto* tabs = new QTabWidget;
  tabs->setObjectName("cxPageControl2");
  tabs->addTab(BuildLayerSettingsPage(), U("Tabaka Ayarları"));
  auto* sketch = new QTabWidget;
  sketch->setObjectName("cxPageControl5");
  sketch->addTab(BuildSketchSettingsPage(false), U("Ayarlar"));
  sketch->addTab(BuildSketchSettingsPage(true), U("Ayarlar2"));
  tabs->addTab(sketch, U("Kroki Ayarları"));
  // The owner list of the public display: built, never shown.
  owner_list_ = new RowTableModel(
      {{"Ada", "Ada"}, {"Parsel", "Parsel"}, {"Nitelik", "Nitelik"}, {U("Eski parsel"), "Eparsel"}, {"Malik", "Malik"}},
      this);
  // The model and its grid are needed although the tab is hidden, because RefreshLists loads
  // owner_list_ along with the other lists. The null zoom field and kNone leave out the zoom
  // button and the context menu.
  const int aski =
      tabs->addTab(BuildList("cxGridAski", owner_list_, nullptr, app::ExportTarget::kNone), U("Askı Bilgileri"));
  tabs->setTabVisible(aski, false);
  return tabs;
}

// Creates the two models that the commands reload later: OnKaydet loads profile_model_ again,
// OnSil and OnGuncelle load role_model_. They belong to the form, not to the grids that show them.
QWidget* TForm1::BuildLayerSettingsPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  profile_model_ = new ProfileTableModel(this);
  profile_model_->SetErrorHandler([this](const std::string& e) { ShowError(e); });
  auto* profiles = MakeGrid("cxGridFirma", profile_model_);
  profiles->setMaximumHeight(90);
  layout->addWidget(profiles);
  role_model_ = new RoleTableModel(this);
  role_model_->SetErrorHandler([this](const std::string& e) { ShowError(e); });
  auto* roles = MakeGrid("cxGridLayer", role_model_);
  // Undoes the stretch MakeGrid sets, so the last role column stays as wide as its contents.
  roles->horizontalHeader()->setStretchLastSection(false);
  // The stretch factor gives the role grid the height left over, while the profile grid above is
  // held to 90 pixels.
  layout->addWidget(roles, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(CommandButton("btnSil", "Sil", &TForm1::OnSil));
  buttons->addWidget(CommandButton("btnGuncelle", "Güncelle", &TForm1::OnGuncelle));
  buttons->addStretch(1);
  // Controls that exist but are never shown.
  for (const auto& [name, caption] :
       std::initializer_list<std::pair<const char*, const char*>>{{"btnGenislet", "Genişlet"},
                                                                  {"btnAskiOku", "Askı oku"},
                                                                  {"btnTest", "Test"},
                                                                  {"btnTamponAt", "Tampon At"},
                                                                  {"btnArsiv", "Arşiv Oluştur"},
                                                                  {"btnIrtifak", "İrtifak Alan"},
                                                                  {"btnFont", "Font"}}) {
    buttons->addWidget(HiddenButton(name, caption));
  }
  layout->addLayout(buttons);
  return page;
}

// Builds one of the two profile pages. Each profile control has two halves: a signal handler that
// writes a user's change into the profile as text, and a loader in profile_loaders_ that shows the
// profile's value in the control. The helpers below share row and column as the cursor of the
// form, so the order of the calls is the order on the page.
QWidget* TForm1::BuildSketchSettingsPage(bool second) {
  auto* inner = new QWidget;
  auto* form = new QGridLayout(inner);
  form->setVerticalSpacing(3);
  int row = 0;
  int column = 0;
  // Places a control in the two-column form: switches side by side, edits
  // with their label across a whole row.
  auto add_switch = [&](QWidget* widget) {
    // The grid has four columns and a switch takes two: the first of a pair lies in columns 0 and
    // 1, the second in 2 and 3. After the second the cursor goes to the next row.
    form->addWidget(widget, row, column * 2, 1, 2);
    if (++column == 2) {
      column = 0;
      ++row;
    }
  };
  // Remembers the label add_row made last, so that a caller hiding an edit can hide its label too.
  QLabel* last_label = nullptr;
  auto add_row = [&](const char* caption, QWidget* widget) {
    // An edit needs a whole row, so a row holding a single switch is closed first: after a lone
    // switch in row 4 the edit goes to row 5.
    if (column != 0) {
      column = 0;
      ++row;
    }
    auto* label = new QLabel(U(caption));
    last_label = label;
    label->setBuddy(widget);
    form->addWidget(label, row, 0);
    form->addWidget(widget, row, 1, 1, 3);
    ++row;
  };
  // The column name serves as the object name and as the key into the profile. The lambdas keep
  // the bare pointer after this function has returned, so it has to be a string literal or live as
  // long.
  auto profile_switch = [&](const char* column_name, const char* caption) {
    auto* box = new QCheckBox(U(caption));
    box->setObjectName(column_name);
    // The profile takes its values as text, so the state goes in as "1" or "0". An exception must
    // not leave a Qt signal handler, hence the catch here and in the handlers like it.
    connect(box, &QCheckBox::toggled, this, [this, column_name](bool on) {
      if (!workspace_->IsOpen()) return;
      try {
        workspace_->Profile().SetFromText(column_name, on ? "1" : "0");
      } catch (const std::exception& e) {
        ShowError(e.what());
      }
    });
    profile_loaders_.push_back([this, box, column_name] {
      // Without an open project, or when the profile lacks the column, the box is shown disabled
      // and unchecked.
      const bool has = workspace_->IsOpen() && workspace_->Profile().Has(column_name);
      // Keeps setChecked from emitting toggled. Otherwise loading would run the handler above and
      // write the value back, or a "0" for a column the profile does not have.
      const QSignalBlocker block(box);
      box->setEnabled(has);
      box->setChecked(has && workspace_->Profile().Flag(column_name));
    });
    add_switch(box);
  };
  auto profile_edit = [&](const char* column_name, const char* caption) {
    auto* edit = new QLineEdit;
    edit->setObjectName(column_name);
    // Qt emits editingFinished on Return and also when the focus leaves, so merely tabbing through
    // the form arrives here. The modified flag lets through just those edits whose text was really
    // changed.
    connect(edit, &QLineEdit::editingFinished, this, [this, edit, column_name] {
      if (!workspace_->IsOpen() || !edit->isModified()) return;
      try {
        workspace_->Profile().SetFromText(column_name, edit->text().toStdString());
        // Reached only when the profile has accepted the text. If SetFromText throws, the flag
        // stays set and the rejected text is tried again the next time editing finishes.
        edit->setModified(false);
      } catch (const std::exception& e) {
        ShowError(e.what());
      }
    });
    profile_loaders_.push_back([this, edit, column_name] {
      const bool has = workspace_->IsOpen() && workspace_->Profile().Has(column_name);
      const QSignalBlocker block(edit);
      edit->setEnabled(has);
      edit->setText(has ? DisplayText(workspace_->Profile().Get(column_name)) : QString());
      // A long note reads from its start, not from where the cursor ends.
      edit->setCursorPosition(0);
      // Text put in by a load is no user edit: until something is typed, leaving the field writes
      // nothing.
      edit->setModified(false);
    });
    add_row(caption, edit);
    return edit;
  };

  // A path of the profile with a button that chooses it in a dialog; a
  // path inside the project's folder is kept relative to it, as the
  // project's own paths are.
  auto with_browse = [&](QLineEdit* edit, bool folder) {
    // Must be called directly after the profile_edit whose edit it is given, because it takes row
    // - 1 as that edit's row.
    auto* button = new QPushButton(QStringLiteral("..."));
    button->setObjectName(edit->objectName() + "Sec");
    button->setToolTip(folder ? U("Krokilerin yazılacağı klasörü seç") : U("Kroki şablonunu seç"));
    button->setMaximumWidth(32);
    // The edit already lies in this row across columns 1 to 3. Adding it again moves it to columns
    // 1 and 2, which frees column 3 for the button.
    form->addWidget(edit, row - 1, 1, 1, 2);
    form->addWidget(button, row - 1, 3);
    connect(button, &QPushButton::clicked, this, [this, edit, folder] {
      if (!workspace_->IsOpen()) return;
      const std::optional<QString> chosen = folder
                                                ? dialogs_.ChooseFolder(this, U("Kroki Klasörü"))
                                                : dialogs_.OpenFile(this, U("Kroki Şablonu"), U("Çizim (*.ncz *.dxf)"));
      if (!chosen || chosen->isEmpty()) return;
      // Relative paths are counted from the folder that holds the project's database file.
      const QDir project = QFileInfo(QString::fromStdString(workspace_->Database().Path())).absoluteDir();
      // With the project in /work/p, a choice of /work/p/out becomes "out". A choice of /work/q
      // would become "../q"; it lies outside the project, so the next line stores it as an
      // absolute path.
      QString text = project.relativeFilePath(*chosen);
      if (text.startsWith("..")) text = QFileInfo(*chosen).absoluteFilePath();
      // The sketch run takes the place of saving as a prefix for its output, not as a plain
      // folder. The closing slash marks the last name as a folder and not as the beginning of file
      // names.
      if (folder && !text.endsWith('/')) text += '/';
      edit->setText(text);
      // setText clears the modified flag, and the editingFinished handler ignores an unmodified
      // edit. Without this line the chosen path would be shown but not reach the profile.
      edit->setModified(true);
      // Sends the path through the same handler as typed text, so it is stored, and refused with
      // an error, in the same way.
      emit edit->editingFinished();
    });
  };

  // The sixteen switches fill rows 0 to 7 in pairs and the two radio buttons share row 8, so the
  // line type starts a fresh row 9.
  if (!second) {
    profile_switch("EParselNokta", "Eski Parsel No Nokta");
    profile_switch("Notlar", "Beyan Notları Ekle");
    profile_switch("Yazi_Dondur", "Yazıları Döndür");
    profile_switch("NadiAyriTabaka", "Nokta Adları Ayrı Tabakada");
    profile_switch("BinaAdEkle", "Bina Adı Ekle");
    profile_switch("Malik_Nitelik", "Malik/Nitelik Ekle");
    profile_switch("KOMSUESKIPARSEL", "Eski Parsel No Komşu");
    profile_switch("KomsuAd", "Komşu Alan Adlarını Ekle");
    profile_switch("MalikBol", "Malik Adını Böl");
    profile_switch("KoordinatListe", "Koordine Özet");
    profile_switch("AdaRoleve", "Ada Röleve");
    profile_switch("KoorOlcekKoru", "Koordinat/Ölçek Koru");
    profile_switch("KrokiDondur", "Boyuta Göre Döndür");
    profile_switch("TECAVUZAYRI", "Tecavüz Notları");
    profile_switch("LejantSol", "Lejant Tara");
    profile_switch("LEJANTTUM", "Tüm Lejantı Göster");
    // DikDondur: two choices, "Dik" is true.
    auto* angled = new QRadioButton(U("Açılı"));
    angled->setObjectName("rbAcili");
    auto* upright = new QRadioButton(U("Dik"));
    upright->setObjectName("DikDondur");
    // The group makes the two buttons exclusive: checking one unchecks the other.
    auto* choice = new QButtonGroup(inner);
    choice->addButton(angled);
    choice->addButton(upright);
    // One connection is enough for both choices. Clicking "Açılı" unchecks this button through the
    // group, which emits toggled(false) here and writes "0".
    connect(upright, &QRadioButton::toggled, this, [this](bool on) {
      if (!workspace_->IsOpen()) return;
      try {
        workspace_->Profile().SetFromText("DikDondur", on ? "1" : "0");
      } catch (const std::exception& e) {
        ShowError(e.what());
      }
    });
    profile_loaders_.push_back([this, angled, upright] {
      const bool has = workspace_->IsOpen() && workspace_->Profile().Has("DikDondur");
      // Just the upright button has a handler, so it is the one to silence. The blocker has to
      // last until both buttons are set, since setting the angled one can still change the upright
      // one.
      const QSignalBlocker block(upright);
      angled->setEnabled(has);
      upright->setEnabled(has);
      const bool dik = has && workspace_->Profile().Flag("DikDondur");
      upright->setChecked(dik);
      // This line does the real work when the value is false: an exclusive group refuses to
      // uncheck its checked button directly, so the upright button goes off by checking this one.
      angled->setChecked(!dik);
    });
    add_switch(angled);
    add_switch(upright);
    auto* line_type = new QComboBox;
    line_type->setObjectName("Tarama_Lt");
    for (int i = 1; i <= 7; ++i) line_type->addItem(QString::number(i));
    // Connected after the items are added, because the first addItem makes "1" the current text
    // and would emit the signal.
    connect(line_type, &QComboBox::currentTextChanged, this, [this](const QString& text) {
      if (!workspace_->IsOpen()) return;
      try {
        workspace_->Profile().SetFromText("Tarama_Lt", text.toStdString());
      } catch (const std::exception& e) {
        ShowError(e.what());
      }
    });
    profile_loaders_.push_back([this, line_type] {
      const bool has = workspace_->IsOpen() && workspace_->Profile().Has("Tarama_Lt");
      // Keeps the loaded line type from being written back to the profile through
      // currentTextChanged.
      const QSignalBlocker block(line_type);
      line_type->setEnabled(has);
      line_type->setCurrentText(has ? QString::number(workspace_->Profile().Int("Tarama_Lt")) : QString());
    });
    add_row("Tarama Çizgi Tipi", line_type);
    profile_edit("Tescilsiznot", "Tescilsiz not");
    profile_edit("Yikiknot", "Yıkık not");
    profile_edit("Tecavuznot", "Tecavüz not");
    profile_edit("Sinirnot", "Sınırlandırma not");
  } else {
    profile_edit("Tampon", "Tampon(m)");
    profile_edit("MaxObje", "Max obje");
    profile_edit("Doluluk", "Doluluk");
    profile_edit("Komsuluk", "Komşuluk");
    profile_edit("Oranti", "Orantı");
    profile_edit("EBOran", "E/B Oran");
    profile_edit("Kosegen", "Köşegen (m)");
    profile_edit("Koor_digit", "Koor. Digit");
    profile_edit("BalastroCap", "Balastro Çap");
    // The edit is created first and handed on at once, while its row is still the last one; the
    // flag chooses between the file dialog and the folder dialog.
    with_browse(profile_edit("Kroki_Sablon", "Kroki Şablon Adı"), false);
    with_browse(profile_edit("Kayit_yeri", "Kayıt Yeri"), true);
    profile_edit("KoorYaziBoy", "Koordinat Yazı Boyu");
    profile_edit("NotLen", "Not Uzunluğu");
    profile_edit("TaraBoy", "Tarama Boyu");
    profile_edit("TaraAra", "Tarama Aralığı");
    profile_edit("MinCepheYboy", "Min Yazı Boyu");
    profile_edit("MaxCepheYboy", "Max Yazı Boyu");
    profile_switch("ParselHat", "Parsellere Hat Oluştur");
    profile_switch("BinaHat", "Binalara Hat Oluştur");
    profile_switch("Cephe", "Cephe Yaz");
    profile_switch("BinaTara", "Binaları Tara");
    // Window options that are not profile columns.
    app::WindowState& state = workspace_->Window();
    auto* edit_sketch = new QCheckBox(U("Kroki Düzenle"));
    edit_sketch->setObjectName("cbKrokiDuzenle");
    edit_sketch->setChecked(state.cbKrokiDuzenle);
    // This goes into the window state directly and not through the profile. The box has no loader
    // either: it takes its value when the page is built and LoadProfileWidgets leaves it as it is.
    connect(edit_sketch, &QCheckBox::toggled, this, [this](bool on) { workspace_->Window().cbKrokiDuzenle = on; });
    add_switch(edit_sketch);
    auto* renumber = new QCheckBox(U("Bölmeleri Sırala"));
    renumber->setObjectName("cxClearBolme");
    renumber->setChecked(state.cxClearBolme);
    connect(renumber, &QCheckBox::toggled, this, [this](bool on) { workspace_->Window().cxClearBolme = on; });
    add_switch(renumber);
    // Hidden: the two note texts, the database path and "Bağlan".
    for (const auto& [name, caption] : {std::pair{"NOTOLCU", "Ölçü Not"}, std::pair{"NOTSINIR", "Sınırlandırma Not"}}) {
      // Hidden, but made by profile_edit like the others, so the loader still fills these edits
      // from the profile. The label is a separate widget and has to be hidden on its own.
      profile_edit(name, caption)->setVisible(false);
      last_label->setVisible(false);
    }
    // Shows the name the window state holds at this moment; nothing is connected to it, so a
    // change of the text goes nowhere.
    auto* database = new QLineEdit(QString::fromStdString(state.editDbName));
    database->setObjectName("editDbName");
    database->setVisible(false);
    form->addWidget(database, row++, 0);
    form->addWidget(HiddenButton("btnBaglan", "Bağlan"), row++, 0);
  }
  // Closes a row that ends with a single switch, so that the stretch below falls on an empty row.
  if (column != 0) ++row;
  // The empty row after the last control takes the spare height and keeps the controls together at
  // the top.
  form->setRowStretch(row, 1);
  // Columns 1 and 3 share the spare width, so the labels in column 0 stay as narrow as their text.
  form->setColumnStretch(1, 1);
  form->setColumnStretch(3, 1);

  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(2, 2, 2, 2);
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(inner);
  layout->addWidget(scroll, 1);
  // The builder runs twice, so each page's button gets its own object name. Both run OnKaydet,
  // which saves the profile as a whole, whichever page the button stands on.
  auto* save = CommandButton(second ? "btnKaydet2" : "btnKaydet1", "Kaydet", &TForm1::OnKaydet);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(save);
  layout->addLayout(buttons);
  return page;
}

// --- "İşlemler" ---------------------------------------------------------------------

QWidget* TForm1::BuildOperationsPage() {
  // The controls on this page take their first values from this state and write each change
  // straight back, so a command reads the current settings without an apply step. The hidden
  // switches keep pointers into it, so it must outlive the page.
  app::WindowState& state = workspace_->Window();
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);

  auto* group = new QGroupBox(U("Ada Listesi"));
  group->setObjectName("gbAdaListesi");
  auto* group_layout = new QHBoxLayout(group);
  blocks_ = new QListWidget;
  blocks_->setObjectName("adalistbox");
  // Four columns: items flow across, four to a row.
  blocks_->setFlow(QListView::LeftToRight);
  blocks_->setWrapping(true);
  // The items flow again when the window is resized. With cells 90 pixels wide, about 360 pixels
  // of view hold four in a row.
  blocks_->setResizeMode(QListView::Adjust);
  blocks_->setUniformItemSizes(true);
  blocks_->setGridSize(QSize(90, 20));
  blocks_->setMinimumHeight(90);
  // Carries a tick made by the user into the session's checklist. The item is matched by its row,
  // which holds because RefreshBlockList adds the entries in the checklist's order; it also blocks
  // this signal while it refills the list.
  connect(blocks_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    const int index = blocks_->row(item);
    // The checklist can be refilled by a command before the view is, so a row past its end is
    // ignored.
    if (index >= 0 && index < workspace_->adalistbox().Count()) {
      workspace_->adalistbox().SetChecked(index, item->checkState() == Qt::Checked);
    }
  });
  group_layout->addWidget(blocks_, 1);
  auto* list_commands = new QGridLayout;
  list_commands->addWidget(CommandButton("BtnIsaretle", "İşaretle/Kaldır", &TForm1::OnIsaretle), 0, 0, 1, 2);
  list_commands->addWidget(CommandButton("BtnKaldir", "Kaldır", &TForm1::OnKaldir), 1, 0, 1, 2);
  list_commands->addWidget(CommandButton("cxbMeskun", "Meskun", &TForm1::OnMeskun), 2, 0, 1, 2);
  auto* first = new QLineEdit(QString::fromStdString(state.cxIlkAda));
  first->setObjectName("cxIlkAda");
  first->setPlaceholderText(U("İlk Ada"));
  first->setMaximumWidth(60);
  // The text is kept as typed, even when it is no number. OnAdaSec reads it when "Seç" is pressed:
  // "10" and "25" tick the blocks 10 to 25, both included, while "12a" ends the command with an
  // error.
  connect(first, &QLineEdit::textChanged, this,
          [this](const QString& text) { workspace_->Window().cxIlkAda = text.toStdString(); });
  auto* last = new QLineEdit(QString::fromStdString(state.cxSonAda));
  last->setObjectName("cxSonAda");
  last->setPlaceholderText(U("Son Ada"));
  last->setMaximumWidth(60);
  connect(last, &QLineEdit::textChanged, this,
          [this](const QString& text) { workspace_->Window().cxSonAda = text.toStdString(); });
  list_commands->addWidget(new QLabel(U("İlk Ada")), 3, 0);
  list_commands->addWidget(first, 3, 1);
  list_commands->addWidget(new QLabel(U("Son Ada")), 4, 0);
  list_commands->addWidget(last, 4, 1);
  list_commands->addWidget(CommandButton("cxBtnAdaSec", "Seç", &TForm1::OnAdaSec), 5, 0, 1, 2);
  group_layout->addLayout(list_commands);
  layout->addWidget(group, 1);

  auto* tabs = new QTabWidget;
  tabs->setObjectName("cxPageControl3");
  auto* sketch_page = new QWidget;
  auto* sketch = new QGridLayout(sketch_page);
  sketch->addWidget(CommandButton("btnGrafikOku", "Grafik oku", &TForm1::OnGrafikOku), 0, 0);
  sketch->addWidget(CommandButton("btnAdaKume", "Adaları Al", &TForm1::OnAdalariAl), 0, 1);
  sketch->addWidget(CommandButton("btnAdabol", "Ada Böl", &TForm1::OnAdaBol), 0, 2);
  sketch->addWidget(CommandButton("btnUnion", "Bölme Birleştır", &TForm1::OnBolmeBirlestir), 1, 0);
  sketch->addWidget(CommandButton("btnManuelBol", "Manuel Böl", &TForm1::OnManuelBol), 1, 1);
  sketch->addWidget(CommandButton("cxButton11", "Parsellerden Bölme Oluştur", &TForm1::OnParsellerdenBolme), 1, 2);
  sketch->addWidget(CommandButton("cxButton12", "Parsel Bölme Değiştir", &TForm1::OnParselBolmeDegistir), 2, 0);
  sketch->addWidget(CommandButton("cxButton6", "Bölme Ayır", &TForm1::OnBolmeAyir), 2, 1);
  // Shares its caption with the buttons of the settings pages but not their work: this one runs
  // OnBolmeKaydet, which exports the sheets, and those run OnKaydet for the profile.
  auto* export_sheets = CommandButton("btnKaydet", "Kaydet", &TForm1::OnBolmeKaydet);
  export_sheets->setToolTip(
      U("Bölme sınırlarını ayrı bir çizim olarak çizimin klasörüne kaydeder (ADA_Bn_.NCZ); proje çizimi değişmez."));
  sketch->addWidget(export_sheets, 2, 2);
  // OnKrokiOlustur counts the sheets from MinKrk to MaxKrk with both ends included: 3 and 5 give
  // the sheets 3, 4 and 5. The two spins do not limit each other, so 5 and 3 count no sheet.
  auto* min_krk = MakeSpin("MinKrk", state.MinKrk, 0, 100000);
  connect(min_krk, &QSpinBox::valueChanged, this, [this](int value) { workspace_->Window().MinKrk = value; });
  auto* max_krk = MakeSpin("MaxKrk", state.MaxKrk, 0, 100000);
  connect(max_krk, &QSpinBox::valueChanged, this, [this](int value) { workspace_->Window().MaxKrk = value; });
  auto* range = new QHBoxLayout;
  range->addWidget(new QLabel(U("İlk Bölme")));
  range->addWidget(min_krk);
  range->addWidget(new QLabel(U("Son Bölme")));
  range->addWidget(max_krk);
  sketch->addLayout(range, 3, 0, 1, 2);
  sketch->addWidget(CommandButton("btnkroki", "Kroki Oluştur", &TForm1::OnKrokiOlustur), 3, 2);
  // Read once, when OnKrokiOlustur sets up its run: the box decides whether a render queue is made
  // for the single PDFs.
  auto* sketch_pdf = new QCheckBox(U("PDF de oluştur"));
  sketch_pdf->setObjectName("cbKrokiPdf");
  sketch_pdf->setToolTip(U("Her krokiyi yanına A3 PDF olarak da yazar."));
  sketch_pdf->setChecked(state.sketch_pdf);
  connect(sketch_pdf, &QCheckBox::toggled, this, [this](bool on) { workspace_->Window().sketch_pdf = on; });
  // Works with or without the box beside it. When both are on, the book receives the PDFs the
  // queue has rendered instead of drawing the pages itself.
  auto* sketch_book = new QCheckBox(U("Kitap PDF"));
  sketch_book->setObjectName("cbKitapPdf");
  sketch_book->setToolTip(
      U("Çalıştırmanın bütün krokilerini bölme sırasıyla tek PDF'te toplar: kroki klasöründe "
        "KROKI_KITABI.pdf."));
  sketch_book->setChecked(state.sketch_book);
  connect(sketch_book, &QCheckBox::toggled, this, [this](bool on) { workspace_->Window().sketch_book = on; });
  // Rows 4 and 5 belong to the hidden switches below; they take up no height, so this row appears
  // right under the button.
  sketch->addWidget(sketch_pdf, 6, 0);
  sketch->addWidget(sketch_book, 6, 1);
  // Switches read by the operations but never shown.
  sketch->addWidget(HiddenSwitch("cxBlokOlustur", "Blok Oluştur", &state.block_create), 4, 0);
  sketch->addWidget(HiddenSwitch("cxNcUnion", "NcUnion", &state.cxNcUnion), 4, 1);
  sketch->addWidget(HiddenSwitch("cxAskiMalik", "Malik/Nitelik Askıdan Al", &state.owner_from_public_list), 4, 2);
  sketch->addWidget(HiddenSwitch("cxKomsuLayer", "Komşu Adları Ayrı Tabakada", &state.cxKomsuLayer), 5, 0);
  sketch->addWidget(HiddenSwitch("cxKenarlasma", "Kenarlaşma Kontrolü", &state.edge_check), 5, 1);
  tabs->addTab(sketch_page, U("Kroki İşlemleri"));

  auto* folio_page = new QWidget;
  auto* folio = new QFormLayout(folio_page);
  // The ratio starts at 1, unlike the other spins of this page, so zero cannot be entered.
  auto* ratio = MakeSpin("FolyoOlcek", state.FolyoOlcek, 1, 1000);
  connect(ratio, &QSpinBox::valueChanged, this, [this](int value) { workspace_->Window().FolyoOlcek = value; });
  auto* folio_block = new QLineEdit(QString::fromStdString(state.FolyoAdano));
  folio_block->setObjectName("FolyoAdano");
  connect(folio_block, &QLineEdit::textChanged, this,
          [this](const QString& text) { workspace_->Window().FolyoAdano = text.toStdString(); });
  auto* folio_no = MakeSpin("FolyoNo", state.FolyoNo, 0, 100000);
  connect(folio_no, &QSpinBox::valueChanged, this, [this](int value) { workspace_->Window().FolyoNo = value; });
  folio->addRow(U("Büyültme Oranı"), ratio);
  folio->addRow(U("Folyo Ada No"), folio_block);
  folio->addRow(U("Folyo No"), folio_no);
  folio->addRow(CommandButton("btnFolyo", "Folyo Aç", &TForm1::OnFolyoAc));
  tabs->addTab(folio_page, U("Folya İşlemleri"));
  layout->addWidget(tabs);

  // RunCommand and the progress steps use the label, the bar and the stop button directly, so this
  // page has to be built before the first command runs.
  progress_label_ = new QLabel;
  progress_label_->setObjectName("lblIlerleme");
  progress_label_->hide();
  progress_ = new QProgressBar;
  progress_->setObjectName("pbIlerleme");
  progress_->hide();
  // Left out of commands_ on purpose of its use: it must stay clickable while SetCommandsEnabled
  // has disabled the command buttons. RunCommand shows it for commands that name an activity.
  stop_ = new QPushButton(U("Durdur"));
  stop_->setObjectName("btnDurdur");
  stop_->setToolTip(U("Çalışan işlem, üzerinde olduğu adayı ya da bölmeyi bitirince durur; yapılanlar kaydedilir."));
  stop_->hide();
  // The click just records a request; the running operation notices it between two pieces of work.
  // The button is disabled because a second click would add nothing, and RunCommand enables it
  // again for the next command.
  connect(stop_, &QPushButton::clicked, this, [this] {
    ui_->RequestStop();
    stop_->setEnabled(false);
    progress_label_->setText(U("Durduruluyor..."));
  });
  auto* progress_row = new QHBoxLayout;
  progress_row->addWidget(progress_, 1);
  progress_row->addWidget(stop_);
  layout->addWidget(progress_label_);
  layout->addLayout(progress_row);
  // The log is not created here and must exist before this page is built. Its stretch of 2 against
  // 1 for the block list gives it the larger share of the spare height.
  layout->addWidget(log_, 2);
  return page;
}

// --- "Kroki Listesi" ------------------------------------------------------------------

QWidget* TForm1::BuildSketchListPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  // RefreshSketchList fills this with bare file names and OnSketchOpen joins the item's text to
  // sketch_folder_. The text therefore has to stay the exact file name, without decoration.
  sketches_ = new QListWidget;
  sketches_->setObjectName("cxkrokiList");
  sketches_->setViewMode(QListView::ListMode);
  connect(sketches_, &QListWidget::itemDoubleClicked, this, &TForm1::OnSketchOpen);
  layout->addWidget(sketches_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(CommandButton("btnTekDosya", "Tek Dosya Oluştur", &TForm1::OnTekDosya));
  buttons->addStretch(1);
  auto* hatch = new QLineEdit;
  hatch->setObjectName("edtTaramaLt");
  hatch->setVisible(false);
  buttons->addWidget(hatch);
  layout->addLayout(buttons);
  return page;
}

// --- "Kontroller/Raporlar" ------------------------------------------------------------

QWidget* TForm1::BuildList(const char* grid_name, QAbstractItemModel* model, const char* zoom_field,
                           app::ExportTarget target, QWidget* footer_extra) {
  // Assembles grid, footer and optional parts into one page. A null zoom_field gives no zoom
  // button, kNone gives no context menu, and footer_extra, if given, passes to the page through
  // the layout.
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(2);
  QTableView* grid = MakeGrid(grid_name, model);
  layout->addWidget(grid, 1);
  auto* footer = new QHBoxLayout;
  auto* count = new QLabel(QStringLiteral("0 kayıt"));
  count->setObjectName(QString::fromUtf8(grid_name) + "Footer");
  footer->addWidget(count);
  footer->addStretch(1);
  if (footer_extra != nullptr) footer->addWidget(footer_extra);
  // The footer counts the rows whatever changes them.
  const auto recount = [count, model] { count->setText(QStringLiteral("%1 kayıt").arg(model->rowCount())); };
  // The label is the context of the three connections, so they end when it is destroyed and
  // recount cannot touch a deleted label.
  connect(model, &QAbstractItemModel::modelReset, count, recount);
  connect(model, &QAbstractItemModel::rowsInserted, count, recount);
  connect(model, &QAbstractItemModel::rowsRemoved, count, recount);
  // OnZoom casts the grid's model to RowTableModel unchecked, so a zoom field may be given only
  // with such a model. The connection keeps the pointer, which the callers meet by passing string
  // literals.
  if (zoom_field != nullptr) {
    auto* zoom = new QPushButton(U("Yaklaş"));
    zoom->setObjectName(QString::fromUtf8(grid_name) + "Yaklas");
    connect(zoom, &QPushButton::clicked, this, [this, grid, zoom_field] { OnZoom(grid, zoom_field); });
    // Joins the command buttons, so no zoom can be started while a command is working on the
    // drawing.
    commands_.push_back(zoom);
    footer->addWidget(zoom);
  }
  layout->addLayout(footer);
  if (target != app::ExportTarget::kNone) {
    // Qt emits customContextMenuRequested only under this policy. For a scrolling view the
    // position counts from the viewport, which is why OnListMenu maps it through the viewport.
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this,
            [this, grid, target](const QPoint& position) { OnListMenu(grid, target, position); });
  }
  return page;
}

QWidget* TForm1::BuildChecksPage() {
  app::WindowState& state = workspace_->Window();
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);

  auto* top = new QHBoxLayout;
  auto* topology = new QGroupBox(U("Topoloji Kontrolleri"));
  topology->setObjectName("gbTopoloji");
  auto* topology_layout = new QVBoxLayout(topology);
  // The visible counterpart of HiddenSwitch: the connection keeps the pointer to the state's field
  // and writes to it at each toggle.
  const auto add_switch = [this](QVBoxLayout* to, const char* name, const char* caption, bool* value) {
    auto* box = new QCheckBox(U(caption));
    box->setObjectName(name);
    box->setChecked(*value);
    connect(box, &QCheckBox::toggled, this, [value](bool on) { *value = on; });
    to->addWidget(box);
  };
  add_switch(topology_layout, "cxAlanKontrol", "Alan Kontrolleri", &state.area_checks);
  add_switch(topology_layout, "cxNoktaKontrol", "Nokta Kontrolleri", &state.point_checks);
  add_switch(topology_layout, "cxCakismaKontrol", "Çakışma Kontrolü", &state.overlap_check);
  topology_layout->addWidget(CommandButton("btnKontrol", "Kontrol", &TForm1::OnKontrol));
  top->addWidget(topology);

  auto* reports = new QGroupBox(U("Raporlar"));
  reports->setObjectName("gbRaporlar");
  auto* reports_layout = new QGridLayout(reports);
  reports_layout->addWidget(CommandButton("btnKoordineOzet", "Koordine Özet", &TForm1::OnKoordineOzet), 0, 0);
  reports_layout->addWidget(CommandButton("btnAlanOzet", "Alan Özet", &TForm1::OnAlanOzet), 1, 0);
  reports_layout->addWidget(CommandButton("btnCepheliAlan", "Cepheli Alan", &TForm1::OnCepheliAlan), 2, 0);
  auto* switches = new QVBoxLayout;
  add_switch(switches, "cxRaporDuzenle", "Raporu Düzenle", &state.edit_report);
  add_switch(switches, "cxPdf", "PDF oluştur", &state.write_pdf);
  add_switch(switches, "cxRtf", "Word (RTF) oluştur", &state.write_rtf);
  reports_layout->addLayout(switches, 0, 1, 3, 1);
  top->addWidget(reports, 1);
  layout->addLayout(top);

  auto* lists = new QGroupBox(U("Kontrol Listesi"));
  lists->setObjectName("gbKontrolListesi");
  auto* lists_layout = new QVBoxLayout(lists);
  lists_layout->setContentsMargins(2, 2, 2, 2);
  // The seven lists do not fit side by side as tabs in the window's width;
  // their names stand in a column on the left instead, all readable.
  auto* selector = new QListWidget;
  selector->setObjectName("cxPageControl4");
  auto* stack = new QStackedWidget;
  stack->setObjectName("cxPageControl4Pages");
  // Adds the page and its caption together, so a selector row and a stack index mean the same
  // list. Adding to just one of them would shift the lists after it.
  const auto add_list = [&](QWidget* list, const QString& caption) {
    stack->addWidget(list);
    selector->addItem(caption);
  };
  area_list_ = new RowTableModel({{"Ada No", "ADA"},
                                  {"Ada Alan", "AdaAlan"},
                                  {"Toplam Parsel Alan", "TopParselAlan"},
                                  {"Fark", "FARK"},
                                  {U("Parsel Sayısı"), "ParselSay"}},
                                 this);
  // A difference above zero marks the row red. The value may arrive from the database as a real or
  // as an integer, so both are tried: 0.5 and 3 are red, 0 and -2 are not, and a null or a text is
  // not either.
  area_list_->SetRedRow([](const RowTableModel& model, int row) {
    const db::Value fark = model.Value(row, "FARK");
    if (const auto* real = std::get_if<double>(&fark)) return *real > 0;
    if (const auto* whole = std::get_if<std::int64_t>(&fark)) return *whole > 0;
    return false;
  });
  add_list(BuildList("cxGrid4", area_list_, nullptr, app::ExportTarget::kAreaCheck), U("Alan Kontrolü"));
  overlap_list_ = new RowTableModel(
      {{"Hata", "HATATIP"}, {"Parsel 1", "PARSEL1"}, {"Parsel 2", "PARSEL2"}, {U("Çakışma m2"), "CAKISMA"}}, this);
  // PARSEL1Pos is not among the columns above. RefreshLists loads it as a hidden field, and OnZoom
  // reads the object's index from it by name.
  add_list(BuildList("cxGrid5", overlap_list_, "PARSEL1Pos", app::ExportTarget::kOverlappingParcels),
           U("Çakışan Parseller"));
  point_check_list_ = new RowTableModel({{"Hata", "HATATIP"}, {"Parsel", "PARSEL1"}, {"NoktaNo", "NoktaNo"}}, this);
  add_list(BuildList("cxGrid6", point_check_list_, "PARSEL1Pos", app::ExportTarget::kPointChecks),
           U("Nokta Kontrolleri"));
  sheet_list_ = new RowTableModel({{"Adi", "Adi"}, {"giscode", "giscode"}, {"ADA", "ADA"}, {"SIRA", "SIRA"}}, this);
  add_list(BuildList("cxGridKume", sheet_list_, nullptr, app::ExportTarget::kNone), U("Küme Listesi"));
  point_list_ = new RowTableModel({{"ADA", "ADA"},
                                   {"PARSEL", "PARSEL"},
                                   {"Y", "y"},
                                   {"X", "x"},
                                   {U("NOKTA ADI"), "NoktaAdi"},
                                   {U("TİP"), "Tip"},
                                   {"TABAKA", "TABAKA"}},
                                  this);
  add_list(BuildList("cxGridKoor", point_list_, nullptr, app::ExportTarget::kPointList), U("Koordinat Listesi"));
  // Not a RowTableModel, so its list below is built without a zoom field.
  neighbour_list_ = new NeighbourNamesModel(this);
  neighbour_list_->SetErrorHandler([this](const std::string& e) { ShowError(e); });
  // Rows are added and deleted here too.
  auto* neighbour_buttons = new QWidget;
  auto* neighbour_layout = new QHBoxLayout(neighbour_buttons);
  neighbour_layout->setContentsMargins(0, 0, 0, 0);
  auto* add_name = new QPushButton(U("Ekle"));
  add_name->setObjectName("btnKomsuEkle");
  auto* delete_name = new QPushButton(U("Sil"));
  delete_name->setObjectName("btnKomsuSil");
  neighbour_layout->addWidget(add_name);
  neighbour_layout->addWidget(delete_name);
  // These two act on the model directly and not through RunCommand; being in commands_ keeps them
  // from changing rows while a command runs.
  commands_.push_back(add_name);
  commands_.push_back(delete_name);
  QWidget* neighbour_page =
      BuildList("cxGrid9", neighbour_list_, nullptr, app::ExportTarget::kNeighbourNames, neighbour_buttons);
  // BuildList returns just the page, so the grid is fetched by its object name. The name must be
  // the one passed to BuildList, or the result is null and the next line fails.
  auto* neighbour_grid = neighbour_page->findChild<QTableView*>("cxGrid9");
  neighbour_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                  QAbstractItemView::AnyKeyPressed);
  // The new row is made current and its first cell opened at once, so the user can type the name
  // without another click.
  connect(add_name, &QPushButton::clicked, this, [this, neighbour_grid] {
    const int row = neighbour_list_->AddRow();
    neighbour_grid->setCurrentIndex(neighbour_list_->index(row, 0));
    neighbour_grid->edit(neighbour_list_->index(row, 0));
  });
  // The current row is read at the time of the click; when no cell is current, the row handed to
  // the model is -1.
  connect(delete_name, &QPushButton::clicked, this,
          [this, neighbour_grid] { neighbour_list_->DeleteRow(neighbour_grid->currentIndex().row()); });
  add_list(neighbour_page, U("Komşu Adı"));
  object_list_ = new RowTableModel({{U("Tabaka Adı"), "TABAKA"}, {"Parsel No", "PARSEL"}}, this);
  // The position field of this list is PARSELPos, without the 1 of the two lists above; it has to
  // match the hidden field RefreshLists loads for it.
  add_list(BuildList("cxGrid7", object_list_, "PARSELPos", app::ExportTarget::kOverlappingObjects),
           U("Çakışan Objeler"));
  // Connected before the first row is chosen, so the selector and the stack start out on the same
  // list.
  connect(selector, &QListWidget::currentRowChanged, stack, &QStackedWidget::setCurrentIndex);
  selector->setCurrentRow(0);
  // Measured after the last add_list, because the hint is the widest caption so far. A hint of 120
  // with a frame of 1 gives 120 + 2 + 8 = 130 pixels.
  selector->setFixedWidth(selector->sizeHintForColumn(0) + 2 * selector->frameWidth() + 8);
  auto* pair = new QHBoxLayout;
  pair->addWidget(selector);
  pair->addWidget(stack, 1);
  lists_layout->addLayout(pair);
  layout->addWidget(lists, 1);

  // One menu serves the lists that have an export target: OnListMenu stores the target before it
  // opens the menu and OnExcelGonder reads it back. SetCommandsEnabled walks through its actions,
  // so the menu must exist before a command runs.
  list_menu_ = new QMenu(this);
  list_menu_->setObjectName("PopupMenu1");
  connect(list_menu_->addAction(U("Excele Gönder")), &QAction::triggered, this, &TForm1::OnExcelGonder);
  connect(list_menu_->addAction(U("Komşu Adı Excelden Al")), &QAction::triggered, this, &TForm1::OnKomsuAdiExcel);
  connect(list_menu_->addAction(U("Komşu Adlarını Temizle")), &QAction::triggered, this, &TForm1::OnKomsuAdiTemizle);
  return page;
}

}  // namespace kroki::plugin
