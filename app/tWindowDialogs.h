#pragma once

#include <QSize>
#include <QString>
#include <QStringList>
#include <exception>
#include <optional>

class QWidget;

namespace drovelin {

// One entry of a file dialog's type list: what the user reads and the name patterns it shows.
struct tFileFilter {
  QString description;
  QStringList patterns;  // e.g. {"*.ZDX"}

  // "Description (*.a *.b)", the form the toolkit's dialogs list.
  QString toDialogFilter() const;
};

// A file chosen in a save dialog, with the index of the type the user picked in its list.
struct tChosenFile {
  QString fileName;
  int filterIndex = 0;
};

// The dialogs and message boxes of the windows. The windows ask through this interface only,
// so that tests can answer in place of a user.
class tWindowDialogs {
 public:
  virtual ~tWindowDialogs() = default;

  // Each returns nothing when the user cancels. An open dialog starts in aFolder when given.
  virtual std::optional<QString> openFile(QWidget* aParent, const QString& aTitle,
                                          const QList<tFileFilter>& aFilters,
                                          const QString& aFolder = QString()) = 0;
  virtual std::optional<tChosenFile> saveFile(QWidget* aParent, const QString& aTitle,
                                              const QList<tFileFilter>& aFilters) = 0;
  virtual std::optional<QString> existingFolder(QWidget* aParent, const QString& aTitle) = 0;
  // Width and height in pixels of a picture, starting from aProposed.
  virtual std::optional<QSize> imageSize(QWidget* aParent, const QString& aTitle,
                                         QSize aProposed) = 0;

  // A modal message with an OK button.
  virtual void information(QWidget* aParent, const QString& aText) = 0;
  virtual void error(QWidget* aParent, const QString& aText) = 0;
  // A modal question; true for yes.
  virtual bool question(QWidget* aParent, const QString& aText) = 0;
};

// The toolkit's own dialogs and message boxes.
class tQtDialogs final : public tWindowDialogs {
 public:
  std::optional<QString> openFile(QWidget* aParent, const QString& aTitle,
                                  const QList<tFileFilter>& aFilters,
                                  const QString& aFolder) override;
  std::optional<tChosenFile> saveFile(QWidget* aParent, const QString& aTitle,
                                      const QList<tFileFilter>& aFilters) override;
  std::optional<QString> existingFolder(QWidget* aParent, const QString& aTitle) override;
  std::optional<QSize> imageSize(QWidget* aParent, const QString& aTitle, QSize aProposed) override;
  void information(QWidget* aParent, const QString& aText) override;
  void error(QWidget* aParent, const QString& aText) override;
  bool question(QWidget* aParent, const QString& aText) override;
};

// Runs aWork and shows what went wrong in an error box instead of letting it escape into the
// toolkit's event loop.
template <typename Work>
void showingErrors(tWindowDialogs& aDialogs, QWidget* aParent, Work&& aWork) {
  try {
    aWork();
  } catch (const std::exception& error) {
    aDialogs.error(aParent, QString::fromStdString(error.what()));
  }
}

}  // namespace drovelin
