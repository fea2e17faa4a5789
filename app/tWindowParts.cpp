/*
 * Sets up what the windows share: one fixed window font, and actions that are parented to the
 * QObject passed in and carry an object name.
 */
#include "app/tWindowParts.h"

#include <QAction>
#include <QWidget>

namespace drovelin {

void tWindowParts::applyWindowFont(QWidget& aWindow) {
  QFont font(QStringLiteral("Tahoma"));
  font.setPixelSize(11);
  aWindow.setFont(font);
}

QAction* tWindowParts::action(QObject* aOwner, const char* aName, const QString& aCaption,
                              const QIcon& aIcon) {
  auto* action = new QAction(aIcon, aCaption, aOwner);
  // The object name is what findChild matches, so an action can be looked up again by aName, which
  // is read as Latin-1.
  action->setObjectName(QString::fromLatin1(aName));
  return action;
}

}  // namespace drovelin
