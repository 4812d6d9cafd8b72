// The drawing view: paints the host's active drawing, zooms and pans with
// the mouse, shows what the host's view events ask for and answers the
// host's picks with the mouse.
#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QPointF>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cadhost/cad_host.h"
#include "host/picks.h"
#include "host/view_events.h"
#include "hostapp/view_geometry.h"

class QEventLoop;

namespace kroki::hostapp {

class DrawingView : public QWidget, public host::PickProvider, public host::ViewListener {
  Q_OBJECT

 public:
  // Subscribes to host's events and becomes its pick provider; both end
  // with the view.
  explicit DrawingView(cadhost::CadHost& host, QWidget* parent = nullptr);
  ~DrawingView() override;

  const ViewGeometry& Geometry() const { return geometry_; }
  // Shows the whole active drawing.
  void ZoomExtent();
  // Shows all of window (a null window changes nothing).
  void ZoomToWindow(const host::HostWorldType& window);
  // Zooms by factor (>1 nearer) about the view's centre.
  void ZoomBy(double factor);
  // Drawing indices shown highlighted, in the order they were marked.
  const std::vector<int>& Highlighted() const { return highlighted_; }
  // True while a pick waits for the user.
  bool Picking() const { return pick_ != nullptr; }
  // The prompt of the pick under way ("" when none).
  QString Prompt() const;
  // The objects picked so far in an object pick under way.
  std::vector<int> PickedSoFar() const;
  // A dark ground (colour 7 drawn white) or white paper.
  void SetDarkBackground(bool dark);
  bool DarkBackground() const { return dark_; }
  // Milliseconds the last full paint of the drawing took.
  double LastPaintMilliseconds() const { return last_paint_ms_; }

  // --- host::PickProvider: each waits in a nested event loop until the
  // user answers (a click; Enter or a right click ends an object pick of
  // several, the first object picked ends a pick of one) or cancels (Esc).
  std::optional<host::HostCoord> PickPoint(const std::string& prompt) override;
  std::optional<host::HostCoord> PickSecondPoint(const std::string& prompt, const host::HostCoord& from) override;
  std::optional<host::HostCoord> PickPlace(const std::string& prompt, const host::HostObject& preview) override;
  std::optional<std::vector<int>> PickObjects(const std::string& prompt, const host::HostEnumSet& types,
                                              host::PickCount count) override;

  // --- host::ViewListener
  void OnHighlight(int index, int mode) override;
  void OnZoom(const host::HostWorldType& window) override;
  void OnRedraw() override;
  void OnRegen() override;
  void OnActiveDrawingChanged() override;

  // Cancels the pick under way, as Esc does.
  void CancelPick();
  // Ends an object pick with what was picked, as Enter does.
  void FinishPick();

 signals:
  // The prompt of a pick ("" when the pick ends).
  void PromptChanged(const QString& prompt);
  // The drawing point under the cursor.
  void CursorMoved(double x, double y);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum class PickKind { kPoint, kSecondPoint, kPlace, kObjects };
  struct Pick {
    PickKind kind = PickKind::kPoint;
    QString prompt;
    host::HostCoord from;
    host::HostObject preview;
    host::HostEnumSet types;
    host::PickCount count = host::PickCount::kSeveral;
    std::vector<int> picked;
    std::optional<host::HostCoord> point;
    bool answered = false;
    QEventLoop* loop = nullptr;
  };
  // The view of each open drawing, so that a drawing shows again as it was
  // left when the one opened after it closes.
  struct DocumentView {
    ViewGeometry geometry;
    bool fitted = false;
  };

  const cadhost::Document* ActiveDocument() const;
  bool RunPick(Pick& pick);
  void EndPick(bool answered);
  void Click(const QPointF& at);
  void SetGeometry(const ViewGeometry& geometry);
  bool CacheFits() const;
  void RepaintCache();
  double PickTolerance() const;

  cadhost::CadHost& host_;
  ViewGeometry geometry_;
  std::map<const cadhost::Document*, DocumentView> views_;
  const cadhost::Document* shown_ = nullptr;
  int last_count_ = 0;

  // The drawing as last painted, and what it was painted for.
  QImage cache_;
  ViewGeometry cache_geometry_;
  const cadhost::Document* cache_document_ = nullptr;
  std::uint64_t cache_revision_ = 0;
  bool cache_stale_ = true;
  double last_paint_ms_ = 0.0;

  bool dark_ = false;
  std::vector<int> highlighted_;
  Pick* pick_ = nullptr;
  std::optional<int> hover_;

  // Mouse dragging: the press point and whether it became a pan.
  std::optional<QPointF> press_;
  Qt::MouseButton press_button_ = Qt::NoButton;
  bool panning_ = false;
  QPointF last_mouse_;
  bool mouse_inside_ = false;
  // Re-paints the drawing once the mouse rests while panning.
  QTimer settle_;
};

}  // namespace kroki::hostapp
