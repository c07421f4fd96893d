#include "Accessibility.h"

#include "AnsiText.h"
#include "ColorButton.h"
#include "Form.h"
#include "Label.h"
#include "LinkLabel.h"
#include "TrackBar.h"

#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include <thread>

namespace {

// Whether a modal window keeps the user from the control's window, as Qt keeps the mouse and keys
// from it: an application-modal window blocks every window but itself and those it owns, a
// window-modal one the windows it belongs to.
bool BlockedByModal(const QWidget& Control)
{
    const QWindow* Modal = QGuiApplication::modalWindow();
    const QWindow* Own = Control.window()->windowHandle();
    if (!Modal || !Own || Own == Modal || Modal->isAncestorOf(Own))
        return false;
    return Modal->modality() == Qt::ApplicationModal || Own->isAncestorOf(Modal);
}

// Presses and value changes from a screen reader arrive in the middle of its request. They run from
// the event loop instead, as the mouse's do, so their handlers (and any error box) never hold it up;
// like the mouse's, they do nothing while a modal window blocks the control.
template <class TControl, class TAction>
void RunFromEventLoop(TControl* Control, TAction Action)
{
    QTimer::singleShot(0, Control, [Control, Action] {
        if (!BlockedByModal(*Control))
            Action(*Control);
    });
}

// A control named by its caption, in the toolkit's 8-bit text.
template <class TControl>
class TCaptionedAccessible : public QAccessibleWidget {
public:
    TCaptionedAccessible(TControl* Control, QAccessible::Role Role) : QAccessibleWidget(Control, Role) {}

    QString text(QAccessible::Text Kind) const override
    {
        if (Kind == QAccessible::Name)
            return FromAnsi(Control()->Caption());
        return QAccessibleWidget::text(Kind);
    }

protected:
    TControl* Control() const { return static_cast<TControl*>(widget()); }
};

// A control whose one action is its click: a colour button, a link label.
template <class TControl>
class TPressableAccessible : public TCaptionedAccessible<TControl> {
public:
    using TCaptionedAccessible<TControl>::TCaptionedAccessible;

    QStringList actionNames() const override { return {QAccessibleActionInterface::pressAction()}; }
    void doAction(const QString& Name) override
    {
        if (Name == QAccessibleActionInterface::pressAction())
            RunFromEventLoop(this->Control(), [](TControl& Control) { Control.Click(); });
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

class TLinkLabelAccessible : public TPressableAccessible<TLinkLabel> {
public:
    explicit TLinkLabelAccessible(TLinkLabel* Link) : TPressableAccessible(Link, QAccessible::Link) {}

    QAccessible::State state() const override
    {
        QAccessible::State State = TPressableAccessible::state();
        State.linked = Control()->LinkActive();
        return State;
    }
};

class TTrackBarAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit TTrackBarAccessible(TTrackBar* Bar) : QAccessibleWidget(Bar, QAccessible::Slider) {}

    void* interface_cast(QAccessible::InterfaceType Type) override
    {
        if (Type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(Type);
    }

    QVariant currentValue() const override { return Bar()->Position(); }
    QVariant minimumValue() const override { return Bar()->Min(); }
    QVariant maximumValue() const override { return Bar()->Max(); }
    QVariant minimumStepSize() const override { return Bar()->LineSize(); }
    // A screen reader's move is the user's own, so it seeks as a drag does.
    void setCurrentValue(const QVariant& Value) override
    {
        const int Position = Value.toInt();
        RunFromEventLoop(Bar(), [Position](TTrackBar& Control) { Control.UserScroll(Position); });
    }

private:
    TTrackBar* Bar() const { return static_cast<TTrackBar*>(widget()); }
};

// Qt asks once for each class up an object's chain; the first answer is kept for the object.
QAccessibleInterface* ToolkitInterface(const QString&, QObject* Object)
{
    if (auto* Button = dynamic_cast<TColorButton*>(Object))
        return new TPressableAccessible<TColorButton>(Button, QAccessible::Button);
    if (auto* Link = dynamic_cast<TLinkLabel*>(Object))
        return new TLinkLabelAccessible(Link);
    if (auto* Label = dynamic_cast<TLabel*>(Object))
        return new TCaptionedAccessible<TLabel>(Label, QAccessible::StaticText);
    if (auto* Bar = dynamic_cast<TTrackBar*>(Object))
        return new TTrackBarAccessible(Bar);
    if (auto* Form = dynamic_cast<TForm*>(Object))
        return new TCaptionedAccessible<TForm>(Form, QAccessible::Window);
    return nullptr;
}

} // namespace

// Qt's screen reader bridge starts at the first change of any widget: it connects to the session bus
// there and asks whether a screen reader listens, and the thread waits. The connection is opened on a
// helper thread from here, while the first window loads its fonts, so the bridge finds it made.
void InstallAccessibility()
{
    static std::jthread BusConnector;
    static const bool Installed = [] {
        QAccessible::installFactory(ToolkitInterface);
        BusConnector = std::jthread([] { QDBusConnection::sessionBus(); });
        qAddPostRoutine([] { BusConnector = {}; });
        return true;
    }();
    (void)Installed;
}

void AnnounceNameChange(QWidget& Control)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent Event(&Control, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&Event);
}

void AnnounceValueChange(QWidget& Control, int Value)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleValueChangeEvent Event(&Control, Value);
    QAccessible::updateAccessibility(&Event);
}
