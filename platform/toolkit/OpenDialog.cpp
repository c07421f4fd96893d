#include "OpenDialog.h"

#include "AnsiText.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QScreen>
#include <QSettings>

namespace {

bool RunModally(QFileDialog& Dialog) { return Dialog.exec() == QDialog::Accepted; }

TOpenDialogRun& CurrentRun()
{
    static TOpenDialogRun Run = RunModally;
    return Run;
}

// Qt's file dialog keeps its history, folder and view in the user's Qt settings and writes them
// when it closes. The player keeps no settings and writes no files, so Qt's user settings point at
// a place where no file can be read or made.
void KeepNoSettings()
{
    [[maybe_unused]] static const bool Done = [] {
        for (QSettings::Format Format : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(Format, QSettings::UserScope, QStringLiteral("/dev/null"));
        return true;
    }();
}

// "Text files|*.txt;*.log|All|*" becomes "Text files (*.txt *.log)" and "All (*)".
QStringList NameFilters(const std::string& Filter)
{
    const QStringList Parts = FromAnsi(Filter).split(u'|');
    QStringList Filters;
    for (qsizetype Index = 0; Index + 1 < Parts.size(); Index += 2) {
        const QString Patterns = Parts[Index + 1].split(u';', Qt::SkipEmptyParts).join(u' ');
        Filters << QStringLiteral("%1 (%2)").arg(Parts[Index], Patterns);
    }
    return Filters;
}

// The window the dialog belongs to: the owner's, when the owner is a window; else the active one.
QWidget* OwnerWindow(TComponent* Owner)
{
    if (auto* Widget = dynamic_cast<QWidget*>(Owner))
        return Widget->window();
    return QApplication::activeWindow();
}

// Centred horizontally on the owner's screen, a third of the free height above and two below.
void Place(QFileDialog& Dialog, const QWidget* Owner)
{
    const QScreen* Screen = Owner ? Owner->screen() : QGuiApplication::primaryScreen();
    if (!Screen)
        return;
    if (!Dialog.testAttribute(Qt::WA_Resized))
        Dialog.resize(Dialog.sizeHint());
    const QRect Free = Screen->availableGeometry();
    Dialog.move(Free.left() + (Free.width() - Dialog.width()) / 2, Free.top() + (Free.height() - Dialog.height()) / 3);
}

} // namespace

TOpenDialog::TOpenDialog(TComponent* Owner) : TComponent(Owner) {}

bool TOpenDialog::Execute()
{
    KeepNoSettings();
    QWidget* Owner = OwnerWindow(this->Owner());
    QFileDialog Dialog(Owner);
    SetUp(Dialog);
    Place(Dialog, Owner);
    if (!CurrentRun()(Dialog))
        return false;
    const QStringList Names = Dialog.selectedFiles();
    if (Names.isEmpty() || Names.first().isEmpty())
        return false;
    FFileName = QFile::encodeName(Names.first()).toStdString();
    return true;
}

void TOpenDialog::SetUp(QFileDialog& Dialog) const
{
    Dialog.setOption(QFileDialog::DontUseNativeDialog);
    Dialog.setOption(QFileDialog::HideNameFilterDetails);
    Dialog.setWindowModality(Qt::ApplicationModal);
    Dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Any name passes, so a typed name that does not exist comes back as it was typed.
    Dialog.setFileMode(QFileDialog::AnyFile);
    const QStringList Filters = NameFilters(FFilter);
    if (!Filters.isEmpty()) {
        Dialog.setNameFilters(Filters);
        Dialog.selectNameFilter(Filters.first());
    }
    if (!FFileName.empty())
        Dialog.selectFile(QFile::decodeName(FFileName.c_str()));
}

TOpenDialogRun TOpenDialog::SetRun(TOpenDialogRun Run)
{
    TOpenDialogRun Previous = std::move(CurrentRun());
    CurrentRun() = Run ? std::move(Run) : RunModally;
    return Previous;
}
