/*
 * Builds the ribbon-like tab bar. Each page is a plain widget whose horizontal layout holds one
 * fixed tool bar per action group, with sunken vertical rules between groups. A stretch at the end
 * keeps the groups packed to the left.
 */
#include "app/tRibbonPager.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QToolBar>

namespace drovelin {

namespace {

QFrame* groupRule(QWidget* aPage) {
  auto* rule = new QFrame(aPage);
  rule->setFrameShape(QFrame::VLine);
  rule->setFrameShadow(QFrame::Sunken);
  return rule;
}

}  // namespace

tRibbonPager::tRibbonPager(QWidget* aParent) : QTabWidget(aParent) {
  setDocumentMode(false);
  // The fixed height stops the tab widget from growing with the window; only its width expands.
  setFixedHeight(kHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void tRibbonPager::addPage(const QString& aCaption, const QList<QList<QAction*>>& aGroups) {
  auto* page = new QWidget(this);
  auto* row = new QHBoxLayout(page);
  row->setContentsMargins(4, 2, 4, 2);
  row->setSpacing(4);
  for (qsizetype group = 0; group < aGroups.size(); ++group) {
    // A rule goes before every group except the first, so three groups get two rules.
    if (group > 0) row->addWidget(groupRule(page));
    row->addWidget(makeToolBar(aGroups[group], page));
  }
  row->addStretch(1);
  addTab(page, aCaption);
}

QToolBar* tRibbonPager::makeToolBar(const QList<QAction*>& aActions, QWidget* aPage) {
  auto* toolBar = new QToolBar(aPage);
  // Tool bars can be neither dragged within the page nor floated out of it.
  toolBar->setMovable(false);
  toolBar->setFloatable(false);
  toolBar->setIconSize(QSize(kIconSize, kIconSize));
  toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  toolBar->addActions(aActions);
  return toolBar;
}

}  // namespace drovelin
