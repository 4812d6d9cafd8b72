// The layer panel: the active drawing's layers with a switch and a colour
// each.
#pragma once

#include <QDockWidget>

#include "cadhost/cad_host.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace kroki::hostapp {

class LayerPanel : public QDockWidget {
  Q_OBJECT

 public:
  explicit LayerPanel(cadhost::CadHost& host, QWidget* parent = nullptr);

  // Lists the layers of the active drawing anew.
  void Refresh();
  // Turns a layer on or off, or gives it a colour (ACI number), as the
  // panel's switch and colour cell do.
  void SetLayerOn(int layer, bool on);
  void SetLayerColour(int layer, int colour);
  QTreeWidget* Tree() const { return tree_; }

 signals:
  // A layer was switched or recoloured: the view paints anew.
  void LayersChanged();

 private:
  void ItemChanged(QTreeWidgetItem* item, int column);
  void ItemActivated(QTreeWidgetItem* item, int column);

  cadhost::CadHost& host_;
  QTreeWidget* tree_;
  bool filling_ = false;
};

}  // namespace kroki::hostapp
