/*
 * ShowErrorMessage makes a title from the running program's path, ends the text with a full stop
 * where needed, and passes both to one process-wide replaceable function, initially a modal Qt
 * box.
 */
#include "ErrorDisplay.h"

#include "AnsiText.h"

#include <QCoreApplication>
#include <QFile>
#include <QMessageBox>

namespace {

void ShowMessageBox(const std::string& Caption, const std::string& Text)
{
    QMessageBox Box(QMessageBox::Critical, FromAnsi(Caption), FromAnsi(Text), QMessageBox::Ok);
    // Left to detect the format itself, Qt could render a message that resembles HTML as markup.
    Box.setTextFormat(Qt::PlainText);
    Box.setWindowModality(Qt::ApplicationModal);
    Box.exec();
}

TErrorDisplay& CurrentDisplay()
{
    static TErrorDisplay Display = ShowMessageBox;
    return Display;
}

} // namespace

std::string ErrorBoxText(const std::string& Message)
{
    // The cast makes bytes from 0x80 up compare above '.' even where char is signed; "Disk full"
    // gains a stop, "Done!" does not.
    if (!Message.empty() && static_cast<unsigned char>(Message.back()) > '.')
        return Message + '.';
    return Message;
}

std::string ApplicationTitle(const std::string& ProgramPath)
{
    const size_t Slash = ProgramPath.rfind('/');
    std::string Name = Slash == std::string::npos ? ProgramPath : ProgramPath.substr(Slash + 1);
    Name = Name.substr(0, Name.find('.'));
    const QString Text = QFile::decodeName(QByteArray::fromStdString(Name));
    // A surrogate pair takes two UTF-16 units and must not be split; "/opt/MYApp.bin" gives
    // "Myapp".
    const qsizetype First = !Text.isEmpty() && Text[0].isHighSurrogate() ? 2 : 1;
    return QFile::encodeName(Text.left(First) + Text.mid(First).toLower()).toStdString();
}

void ShowErrorMessage(const std::string& Message)
{
    const std::string Program = QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();
    CurrentDisplay()(ApplicationTitle(Program), ErrorBoxText(Message));
}

TErrorDisplay SetErrorDisplay(TErrorDisplay Display)
{
    TErrorDisplay Previous = std::move(CurrentDisplay());
    CurrentDisplay() = std::move(Display);
    return Previous;
}
