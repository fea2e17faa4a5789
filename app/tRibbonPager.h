#pragma once

#include <QList>
#include <QString>
#include <QTabWidget>

class QAction;
class QToolBar;

namespace drovelin {

// The tool bar at the top of a window in the manner of a ribbon: pages on tabs, each page a row
// of tool bars whose large buttons show an action's icon above its caption.
class tRibbonPager final : public QTabWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 110;
  static constexpr int kIconSize = 32;

  explicit tRibbonPager(QWidget* aParent = nullptr);

  // Adds a page holding one tool bar per group, side by side and separated by a rule.
  void addPage(const QString& aCaption, const QList<QList<QAction*>>& aGroups);

 private:
  QToolBar* makeToolBar(const QList<QAction*>& aActions, QWidget* aPage);
};

}  // namespace drovelin
