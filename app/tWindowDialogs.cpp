#include "app/tWindowDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace drovelin {

namespace {

QString dialogFilters(const QList<tFileFilter>& aFilters) {
  QStringList filters;
  for (const tFileFilter& filter : aFilters) filters << filter.toDialogFilter();
  return filters.join(QStringLiteral(";;"));
}

std::optional<QString> chosen(const QString& aFileName) {
  if (aFileName.isEmpty()) return std::nullopt;
  return aFileName;
}

}  // namespace

QString tFileFilter::toDialogFilter() const {
  return description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

std::optional<QString> tQtDialogs::openFile(QWidget* aParent, const QString& aTitle,
                                            const QList<tFileFilter>& aFilters) {
  return chosen(QFileDialog::getOpenFileName(aParent, aTitle, QString(), dialogFilters(aFilters)));
}

std::optional<tChosenFile> tQtDialogs::saveFile(QWidget* aParent, const QString& aTitle,
                                                const QList<tFileFilter>& aFilters) {
  const QString filters = dialogFilters(aFilters);
  QString selected;
  const QString fileName =
      QFileDialog::getSaveFileName(aParent, aTitle, QString(), filters, &selected);
  if (fileName.isEmpty()) return std::nullopt;
  const qsizetype index = filters.split(QStringLiteral(";;")).indexOf(selected);
  return tChosenFile{fileName, static_cast<int>(std::max<qsizetype>(index, 0))};
}

std::optional<QString> tQtDialogs::existingFolder(QWidget* aParent, const QString& aTitle) {
  QFileDialog dialog(aParent, aTitle);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Select"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst();
}

void tQtDialogs::information(QWidget* aParent, const QString& aText) {
  QMessageBox::information(aParent, QApplication::applicationName(), aText);
}

void tQtDialogs::error(QWidget* aParent, const QString& aText) {
  QMessageBox::critical(aParent, QApplication::applicationName(), aText);
}

}  // namespace drovelin
