#pragma once

#include <QIcon>

namespace drovelin {

// The pictures of the windows' buttons, drawn in one flat style so that they look alike at any
// size and need no icon theme on the machine.
class tToolIcons {
 public:
  static QIcon newProject();
  static QIcon openFile();
  static QIcon save();
  static QIcon chart();
  static QIcon table();
  static QIcon redraw();
  static QIcon start();
};

}  // namespace drovelin
