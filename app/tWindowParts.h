#pragma once

#include <QIcon>
#include <QString>

class QAction;
class QObject;
class QWidget;

namespace drovelin {

// What the program's windows share in their make-up.
class tWindowParts {
 public:
  // The windows' font: "Tahoma" of 11 pixels, or the nearest the machine has.
  static void applyWindowFont(QWidget& aWindow);
  // An action owned by aOwner, found again by aName, with the caption its buttons show.
  static QAction* action(QObject* aOwner, const char* aName, const QString& aCaption,
                         const QIcon& aIcon);
};

}  // namespace drovelin
