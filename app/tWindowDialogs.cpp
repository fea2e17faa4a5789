/*
 * Implements the program's dialogs with the toolkit's standard file dialogs and message boxes.
 * File filters become the dialogs' "description (patterns)" strings joined by ";;". An empty
 * returned name, which the file dialogs give on cancel, becomes an empty optional. The save dialog
 * also reports the chosen filter by its position. The image size dialog is a small form built on
 * the spot, whose two spin boxes limit each side.
 */
#include "app/tWindowDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QMessageBox>
#include <QSpinBox>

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
  // The description "Images" with the patterns *.png and *.jpg gives "Images (*.png *.jpg)".
  return description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

std::optional<QString> tQtDialogs::openFile(QWidget* aParent, const QString& aTitle,
                                            const QList<tFileFilter>& aFilters,
                                            const QString& aFolder) {
  return chosen(QFileDialog::getOpenFileName(aParent, aTitle, aFolder, dialogFilters(aFilters)));
}

std::optional<tChosenFile> tQtDialogs::saveFile(QWidget* aParent, const QString& aTitle,
                                                const QList<tFileFilter>& aFilters) {
  const QString filters = dialogFilters(aFilters);
  QString selected;
  const QString fileName =
      QFileDialog::getSaveFileName(aParent, aTitle, QString(), filters, &selected);
  if (fileName.isEmpty()) return std::nullopt;
  // The selected filter is looked up in the same joined string, so its position matches aFilters;
  // a filter that is not found gives -1, which becomes 0, the first filter.
  const qsizetype index = filters.split(QStringLiteral(";;")).indexOf(selected);
  return tChosenFile{fileName, static_cast<int>(std::max<qsizetype>(index, 0))};
}

std::optional<QString> tQtDialogs::existingFolder(QWidget* aParent, const QString& aTitle) {
  QFileDialog dialog(aParent, aTitle);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Select"));
  // A cancelled dialog and an accepted one with no selection both return nothing.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst();
}

std::optional<QSize> tQtDialogs::imageSize(QWidget* aParent, const QString& aTitle,
                                           QSize aProposed) {
  constexpr int kLargestSide = 20000;  // pixels; larger pictures exhaust memory, not the chart
  QDialog dialog(aParent);
  dialog.setWindowTitle(aTitle);
  // The layout and widgets are children of the dialog on the stack, so they are deleted with it
  // when the function returns.
  auto* form = new QFormLayout(&dialog);
  const auto side = [&](const QString& aLabel, int aValue) {
    auto* box = new QSpinBox(&dialog);
    // Each side stays between 16 and 20000 pixels; the spin box clamps a proposed value that lies
    // outside that range.
    box->setRange(16, kLargestSide);
    box->setValue(aValue);
    box->setSuffix(QStringLiteral(" px"));
    form->addRow(aLabel, box);
    return box;
  };
  QSpinBox* width = side(QStringLiteral("Width:"), aProposed.width());
  QSpinBox* height = side(QStringLiteral("Height:"), aProposed.height());
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  form->addRow(buttons);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return QSize(width->value(), height->value());
}

void tQtDialogs::information(QWidget* aParent, const QString& aText) {
  QMessageBox::information(aParent, QApplication::applicationName(), aText);
}

void tQtDialogs::error(QWidget* aParent, const QString& aText) {
  QMessageBox::critical(aParent, QApplication::applicationName(), aText);
}

bool tQtDialogs::question(QWidget* aParent, const QString& aText) {
  // Only an explicit Yes counts as true; any other answer gives false.
  return QMessageBox::question(aParent, QApplication::applicationName(), aText) == QMessageBox::Yes;
}

}  // namespace drovelin
