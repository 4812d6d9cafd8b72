/*
 * Shows the active drawing's layers in a two-column tree and carries edits made there back to the
 * host. Refresh rebuilds the rows from the active document; a ticked box then reaches SetLayerOn
 * through ItemChanged, and a double click on the colour cell reaches SetLayerColour through
 * ItemActivated. Both setters write to the host and emit LayersChanged. filling_ separates the
 * tree signals that Refresh itself causes from those of the user.
 */
#include "hostapp/layer_panel.h"

#include <QHeaderView>
#include <QInputDialog>
#include <QPixmap>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "cadhost/render/aci_colour.h"

namespace kroki::hostapp {

namespace {

constexpr int kNameColumn = 0;
constexpr int kColourColumn = 1;
// Holds the document's layer index on the row, because sorting moves rows and a row's position
// says nothing about the layer.
constexpr int kLayerRole = Qt::UserRole + 1;

QIcon Swatch(int aci) {
  cadhost::render::RgbColour rgb = cadhost::render::AciToRgb(aci);
  QPixmap pixmap(14, 14);
  pixmap.fill(QColor(rgb.red, rgb.green, rgb.blue));
  return QIcon(pixmap);
}

}  // namespace

LayerPanel::LayerPanel(cadhost::CadHost& host, QWidget* parent)
    : QDockWidget(tr("Katmanlar"), parent), host_(host), tree_(new QTreeWidget(this)) {
  setObjectName("layerPanel");
  tree_->setColumnCount(2);
  tree_->setHeaderLabels({tr("Katman"), tr("Renk")});
  tree_->setRootIsDecorated(false);
  tree_->setSortingEnabled(true);
  tree_->sortByColumn(kNameColumn, Qt::AscendingOrder);
  tree_->header()->setSectionResizeMode(kNameColumn, QHeaderView::Stretch);
  tree_->header()->setSectionResizeMode(kColourColumn, QHeaderView::ResizeToContents);
  tree_->header()->setStretchLastSection(false);
  tree_->setToolTip(tr("Kutu: katmanı aç/kapat. Renge çift tıklayın: rengi değiştirin."));
  setWidget(tree_);
  connect(tree_, &QTreeWidget::itemChanged, this, &LayerPanel::ItemChanged);
  connect(tree_, &QTreeWidget::itemDoubleClicked, this, &LayerPanel::ItemActivated);
  Refresh();
}

void LayerPanel::Refresh() {
  filling_ = true;
  // With sorting on, a row could move while its cells are still being set, so it is switched back
  // on after the last row.
  tree_->setSortingEnabled(false);
  tree_->clear();
  if (host_.HasActive()) {
    const cadhost::Document& document = host_.Active();
    for (int index : document.LayerIndices()) {
      const cadhost::Layer& layer = document.LayerAt(index);
      auto* item = new QTreeWidgetItem(tree_);
      item->setData(kNameColumn, kLayerRole, index);
      item->setText(kNameColumn, QString::fromStdString(layer.name));
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(kNameColumn, layer.on ? Qt::Checked : Qt::Unchecked);
      if (layer.locked) item->setToolTip(kNameColumn, tr("Kilitli"));
      item->setIcon(kColourColumn, Swatch(layer.colour));
      item->setText(kColourColumn, QString::number(layer.colour));
    }
  }
  tree_->setSortingEnabled(true);
  filling_ = false;
}

void LayerPanel::SetLayerOn(int layer, bool on) {
  if (!host_.HasActive() || !host_.Active().LayerExists(layer)) return;
  // The tree is not refilled here: a click has already changed the box, and clearing the tree
  // would delete the item whose signal is being handled.
  host_.Layers().LayerAt(layer).TurnOn(on);
  emit LayersChanged();
}

void LayerPanel::SetLayerColour(int layer, int colour) {
  if (!host_.HasActive() || !host_.Active().LayerExists(layer)) return;
  host_.Layers().LayerAt(layer).SetColour(colour);
  Refresh();
  emit LayersChanged();
}

void LayerPanel::ItemChanged(QTreeWidgetItem* item, int column) {
  if (filling_ || column != kNameColumn) return;
  SetLayerOn(item->data(kNameColumn, kLayerRole).toInt(), item->checkState(kNameColumn) == Qt::Checked);
}

void LayerPanel::ItemActivated(QTreeWidgetItem* item, int column) {
  if (column != kColourColumn) return;
  const int layer = item->data(kNameColumn, kLayerRole).toInt();
  bool ok = false;
  // The cell's text serves as the starting value, so Refresh must keep writing it as a plain
  // number.
  const int colour =
      QInputDialog::getInt(this, tr("Katman Rengi"), tr("%1 katmanının rengi (1-255):").arg(item->text(kNameColumn)),
                           item->text(kColourColumn).toInt(), 1, 255, 1, &ok);
  if (ok) SetLayerColour(layer, colour);
}

}  // namespace kroki::hostapp
