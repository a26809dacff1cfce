/*
 * Gives screen readers their view of windows and of popups that were exposed. expose tags the item
 * a popup is shown through; the factory then answers a DialogInterface for a tagged item and a
 * WindowInterface for a QQuickWindow, and leaves other objects to Qt Quick. Both interfaces work
 * out their children from the live item tree at each call and keep no list, so showing or hiding
 * an exposed item needs only an announcement. The tag is the one piece of state they share.
 */
#include "core/accessibledialogs.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QGuiApplication>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

namespace orbitra {

namespace {

// The popup an exposed popup item belongs to, kept on the item itself.
constexpr char popupKey[] = "orbitraAccessiblePopup";

// An item without the tag gives an invalid QVariant, which converts to null, so null also means
// that the item was not exposed.
QObject *popupOf(const QQuickItem *item)
{
    return item ? item->property(popupKey).value<QObject *>() : nullptr;
}

// The items under `item` that a screen reader sees, as Qt Quick lists them: each child
// that has an interface, else that child's own such children, in child order.
void collect(QQuickItem *item, QList<QQuickItem *> &found)
{
    for (QQuickItem *child : item->childItems()) {
        if (QAccessible::queryAccessibleInterface(child))
            found << child;
        else
            collect(child, found);
    }
}

QList<QQuickItem *> accessibleChildren(QQuickItem *item)
{
    QList<QQuickItem *> found;
    if (item)
        collect(item, found);
    return found;
}

// In screen coordinates, as accessibility expects. Mapping the whole rectangle to the scene takes
// in scaling and moves by its ancestors. An item in no window has no place on the screen and gives
// an empty rectangle.
QRect globalRect(const QQuickItem *item)
{
    if (!item->window())
        return {};
    const QRectF scene = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    return QRect(item->window()->mapToGlobal(scene.topLeft().toPoint()), scene.size().toSize());
}

// The interface of the nearest item at or above the focused item inside `within`.
QAccessibleInterface *focusIn(QQuickWindow *window, const QQuickItem *within)
{
    if (!window)
        return nullptr;
    // The focus may sit on an inner item that has no interface, so the search climbs to one that
    // has. It stops short of `within`, so a dialog does not name itself as its own focus child.
    for (QQuickItem *at = window->activeFocusItem(); at && at != within; at = at->parentItem()) {
        if (!within->isAncestorOf(at))
            return nullptr;
        if (QAccessibleInterface *face = QAccessible::queryAccessibleInterface(at))
            return face;
    }
    return nullptr;
}

template<typename Items>
QAccessibleInterface *childAtPoint(const Items &items, int x, int y)
{
    // Walks backwards because later siblings are drawn over earlier ones at equal z, so the item
    // on top is asked first.
    for (auto it = items.crbegin(); it != items.crend(); ++it) {
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(*it);
        if (!face || face->state().invisible)
            continue;
        // Descendants are asked before the item's own rectangle: the innermost hit wins, and a
        // child reaching outside its parent is still found.
        if (QAccessibleInterface *inner = face->childAt(x, y))
            return inner;
        if (face->rect().contains(x, y))
            return face;
    }
    return nullptr;
}

class DialogInterface : public QAccessibleObject {
public:
    explicit DialogInterface(QQuickItem *item) : QAccessibleObject(item) {}

    // The cast holds because the constructor accepts nothing but a QQuickItem.
    QQuickItem *item() const { return static_cast<QQuickItem *>(object()); }
    QWindow *window() const override { return item()->window(); }
    QAccessible::Role role() const override { return QAccessible::Dialog; }
    QRect rect() const override { return globalRect(item()); }

    QString text(QAccessible::Text kind) const override
    {
        const QObject *popup = popupOf(item());
        return kind == QAccessible::Name && popup ? popup->property("title").toString() : QString();
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        const QObject *popup = popupOf(item());
        state.modal = popup && popup->property("modal").toBool();
        // An item's isVisible covers its parents but not its window, so a hidden window is tested
        // for separately.
        state.invisible = !item()->isVisible() || !item()->window() || !item()->window()->isVisible();
        return state;
    }

    QAccessibleInterface *parent() const override
    {
        QQuickWindow *window = item()->window();
        QQuickItem *root = window ? window->contentItem() : nullptr;
        // Ancestors without an interface are skipped, just as collect looks through them on the
        // way down. The climb ends at the content item and answers the window, which keeps parent
        // and child links in agreement.
        for (QQuickItem *at = item()->parentItem(); at && at != root; at = at->parentItem()) {
            if (QAccessibleInterface *face = QAccessible::queryAccessibleInterface(at))
                return face;
        }
        return window ? QAccessible::queryAccessibleInterface(window) : nullptr;
    }

    int childCount() const override { return accessibleChildren(item()).size(); }
    QAccessibleInterface *child(int index) const override
    {
        const QList<QQuickItem *> items = accessibleChildren(item());
        return index >= 0 && index < items.size() ? QAccessible::queryAccessibleInterface(items[index]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // A child that is not a QQuickItem casts to null, which is not in the list, so it gives -1
        // as a null child does.
        return child ? accessibleChildren(item()).indexOf(qobject_cast<QQuickItem *>(child->object())) : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        return childAtPoint(accessibleChildren(item()), x, y);
    }
    QAccessibleInterface *focusChild() const override { return focusIn(item()->window(), item()); }
};

// A window as Qt Quick shows it, except that while an exposed modal popup is shown its only
// child is that popup (the topmost, the one holding the focus when several are open).
class WindowInterface : public QAccessibleObject {
public:
    explicit WindowInterface(QQuickWindow *window) : QAccessibleObject(window) {}

    QQuickWindow *quickWindow() const { return static_cast<QQuickWindow *>(object()); }
    QWindow *window() const override { return quickWindow(); }
    QAccessible::Role role() const override { return QAccessible::Window; }
    QRect rect() const override { return quickWindow()->frameGeometry(); }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(qApp); }

    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Name ? quickWindow()->title() : QString();
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.active = quickWindow() == QGuiApplication::focusWindow();
        state.invisible = !quickWindow()->isVisible();
        return state;
    }

    // The single source for childCount, child, indexOfChild and childAt, so that they agree on
    // which nodes the window has. Hiding the page in only one of them would let a screen reader
    // reach it through another.
    QList<QQuickItem *> children() const
    {
        const QList<QQuickItem *> all = accessibleChildren(quickWindow()->contentItem());
        QQuickItem *modal = nullptr;
        for (QQuickItem *item : all) {
            const QObject *popup = popupOf(item);
            // The tag stays on the item after the popup closes, so visibility decides whether it
            // counts now.
            if (!popup || !item->isVisible() || !popup->property("modal").toBool())
                continue;
            // With A and B both shown and modal, in that order, A is taken first and B replaces it
            // if the focused item lies under B.
            if (!modal || item->isAncestorOf(quickWindow()->activeFocusItem()))
                modal = item;
        }
        return modal ? QList<QQuickItem *>{modal} : all;
    }

    int childCount() const override { return children().size(); }
    QAccessibleInterface *child(int index) const override
    {
        const QList<QQuickItem *> items = children();
        return index >= 0 && index < items.size() ? QAccessible::queryAccessibleInterface(items[index]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child ? children().indexOf(qobject_cast<QQuickItem *>(child->object())) : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override { return childAtPoint(children(), x, y); }

    QAccessibleInterface *focusChild() const override
    {
        QObject *focus = quickWindow()->focusObject();
        QAccessibleInterface *face = focus ? QAccessible::queryAccessibleInterface(focus) : nullptr;
        // With no item focused, focusObject is the window itself; without the test against `this`,
        // focusChild would call itself without end. A face with a focus child of its own gives way
        // to that child.
        if (!face || face == this || !face->focusChild())
            return face;
        return face->focusChild();
    }
};

// Asked with each class name of an object from the most derived up, so it answers before
// Qt Quick's own factory, which answers only at QQuickItem and QQuickWindow.
QAccessibleInterface *factory(const QString &className, QObject *object)
{
    // Acts on the object's own class name alone; the calls for its base classes fall through to
    // the other factories.
    if (!object || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    if (auto *item = qobject_cast<QQuickItem *>(object); item && popupOf(item))
        return new DialogInterface(item);
    if (auto *window = qobject_cast<QQuickWindow *>(object))
        return new WindowInterface(window);
    return nullptr;
}

// Tells a screen reader that the window's children changed.
void announceReorder(QQuickItem *item)
{
    // With accessibility inactive nobody listens, and an item outside a window has no child list
    // to announce.
    if (!QAccessible::isActive() || !item->window())
        return;
    QAccessibleEvent event(item->window(), QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&event);
}

}  // namespace

void AccessibleDialogs::install()
{
    QAccessible::installFactory(&factory);
}

void AccessibleDialogs::expose(QObject *popup)
{
    // A Popup is not itself an item; the item that shows it is the parent of its contentItem. With
    // a null popup or no content there is nothing to tag.
    auto *content = popup ? popup->property("contentItem").value<QQuickItem *>() : nullptr;
    QQuickItem *item = content ? content->parentItem() : nullptr;
    // A second call for the same popup ends here, so visibleChanged is connected once.
    if (!item || popupOf(item))
        return;
    // The tag must be set before the query below: the factory looks for it, and a query with no
    // interface made yet creates a DialogInterface at once, which the cast then leaves in place.
    // After a deletion, the next query comes back to the factory and finds the tag.
    item->setProperty(popupKey, QVariant::fromValue(popup));
    // An interface made before the item was exposed (once accessibility is on, Qt Quick
    // makes one as the popup completes) gives way to the dialog's.
    if (QAccessibleInterface *made = QAccessible::queryAccessibleInterface(item); made && !dynamic_cast<DialogInterface *>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    // The item is also the context object, so the connection ends with it and the captured pointer
    // is not used afterwards.
    QObject::connect(item, &QQuickItem::visibleChanged, item, [item] { announceReorder(item); });
}

}  // namespace orbitra
