// What a screen reader hears of the Qt back-end's windows where Qt's own accessibility says less.
#include "platform/qt/qt_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QLatin1String>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStyle>
#include <QWindow>

namespace {

// The widget that is read as a frame (SpeakAsFrame).
QPointer<QWidget> frame;

// A title in a menu bar, named by the accessible name of the menu it drops down. Qt's own item
// takes its name from the title's text, which is also what the bar shows, so "?" could only be
// read as "?". The rest is said as Qt says it for a menu bar's item: its place on the screen,
// its state, the menu as its one child, and the action that opens the menu.
class MenuTitleAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
  public:
    MenuTitleAccessible(QMenuBar* bar, QAction* title) : bar_(bar), title_(title) {}

    bool isValid() const override { return bar_ && title_; }
    QObject* object() const override { return title_; }
    QWindow* window() const override { return bar_ ? bar_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(bar_); }
    int childCount() const override { return menu() ? 1 : 0; }

    QAccessibleInterface* child(int index) const override {
        return index == 0 && menu() ? QAccessible::queryAccessibleInterface(menu()) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && menu() && child->object() == menu() ? 0 : -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override {
        QAccessibleInterface* dropDown = child(0);
        return dropDown && dropDown->rect().contains(x, y) ? dropDown : nullptr;
    }

    QAccessible::Role role() const override { return QAccessible::MenuItem; }

    QString text(QAccessible::Text kind) const override {
        if (kind != QAccessible::Name || !title_) return {};
        const QString name = menu() ? menu()->accessibleName() : QString();
        // The icon text is the shown text without its mnemonic marks.
        return name.isEmpty() ? title_->iconText() : name;
    }

    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        if (!bar_ || !title_) return {};
        return bar_->actionGeometry(title_).translated(bar_->mapToGlobal(QPoint(0, 0)));
    }

    QAccessible::State state() const override {
        QAccessible::State s;
        if (!bar_ || !title_) return s;
        s.invisible = !bar_->isVisible() || !title_->isVisible();
        s.focused = bar_->activeAction() == title_;
        s.hotTracked = bar_->style()->styleHint(QStyle::SH_Menu_MouseTracking) != 0;
        s.disabled = !title_->isEnabled();
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override {
        return title_ && menu() ? QStringList{showMenuAction()} : QStringList{};
    }

    // Opens the title's menu as the bar does when the title is chosen, or closes it.
    void doAction(const QString& name) override {
        if (name != showMenuAction() || !bar_ || !title_ || !title_->isEnabled() || !menu()) return;
        if (menu()->isVisible())
            menu()->hide();
        else
            bar_->setActiveAction(title_);
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

  private:
    QMenu* menu() const { return title_ ? title_->menu<QMenu*>() : nullptr; }

    QPointer<QMenuBar> bar_;
    QPointer<QAction> title_;
};

// Installed after Qt's own factory for widgets, so asked before it: it answers for the frame
// and for the titles of menu bars, and leaves everything else to Qt.
QAccessibleInterface* GameAccessible(const QString& className, QObject* object) {
    if (frame && object == frame) return new QAccessibleWidget(frame, QAccessible::Window);
    if (className != QLatin1String("QAction")) return nullptr;
    auto* title = static_cast<QAction*>(object);
    if (!title->menu<QMenu*>()) return nullptr;
    for (QObject* owner : title->associatedObjects())
        if (auto* bar = qobject_cast<QMenuBar*>(owner)) return new MenuTitleAccessible(bar, title);
    return nullptr;
}

}  // namespace

void InstallAccessibility() {
    QAccessible::installFactory(GameAccessible);
}

void SpeakAsFrame(QWidget* window) {
    frame = window;
}

QString SpokenMenuTitle(const QString& title) {
    return title == QLatin1String("?") ? QStringLiteral("Help") : title;
}
