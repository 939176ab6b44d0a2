/*
 * Presents each tab of a QTabBar as an accessible child that can be named, located and pressed.
 * child() makes a tab's interface on first request, registers it with Qt and keeps its id in
 * m_tabs; hit testing and focus go through child() too, so they hand out the same interface. An
 * interface stands for a position in the bar, and asks the bar afresh at every call. The bar's
 * destructor takes the interfaces out of Qt's cache.
 */
#include "accessibility/TabBarAccessible.h"

#include <QPointer>
#include <QTabBar>

namespace {

// A tab's caption as spoken: its mnemonic marker gone, "&&" read as "&".
QString spokenCaption(const QString &caption)
{
    QString spoken;
    spoken.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // The increment inside the condition steps over the marker, and the character after it is
        // copied as it stands: "&File" gives "File" and "A && B" gives "A & B". A lone marker at
        // the end is dropped.
        if (caption[i] == u'&' && ++i == caption.size())
            break;
        spoken += caption[i];
    }
    return spoken;
}

// Has no QObject behind it, so Qt cannot tie its life to one. When tabs are moved, it describes
// whichever tab now stands at its index.
class TabAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    TabAccessible(QTabBar *bar, int index)
        : m_bar(bar)
        , m_index(index)
    { }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface *>(this);
        return nullptr;
    }

    // A client may hold the interface after the tab or the bar is gone. It becomes valid again if
    // the bar grows back past this index.
    bool isValid() const override { return m_bar && m_index < m_bar->count(); }
    QObject *object() const override { return nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_bar); }
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    void setText(QAccessible::Text, const QString &) override { }

    QString text(QAccessible::Text kind) const override
    {
        if (!isValid())
            return QString();
        switch (kind) {
        case QAccessible::Name: return spokenCaption(m_bar->tabText(m_index));
        case QAccessible::Description: return m_bar->tabToolTip(m_index);
        case QAccessible::Help: return m_bar->tabWhatsThis(m_index);
        default: return QString();
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        const bool current = m_bar->currentIndex() == m_index;
        state.selectable = true;
        state.selected = current;
        state.focusable = m_bar->focusPolicy() != Qt::NoFocus;
        // Focused only while the bar has the focus, not whenever it is current.
        state.focused = current && m_bar->hasFocus();
        // A tab cannot be used if either it or the whole bar is disabled; visibility below follows
        // the same rule.
        state.disabled = !m_bar->isTabEnabled(m_index) || !m_bar->isEnabled();
        state.invisible = !m_bar->isTabVisible(m_index) || !m_bar->isVisible();
        const QRect r = m_bar->tabRect(m_index);
        // A tab that is partly cut off counts as offscreen: in a bar 200 wide, one at x = 150 that
        // is 70 wide has its right edge at 219.
        state.offscreen = r.left() < 0 || r.right() > m_bar->width();
        return state;
    }

    QRect rect() const override
    {
        if (!isValid())
            return QRect();
        const QRect r = m_bar->tabRect(m_index);
        // Only the corner is mapped to the screen; the size stays as the bar gives it.
        return QRect(m_bar->mapToGlobal(r.topLeft()), r.size());
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        // Other action names are ignored, as is a press on a tab that no longer exists.
        if (isValid() && name == pressAction())
            m_bar->setCurrentIndex(m_index);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    // Turns null by itself when the bar is destroyed, which isValid() relies on.
    QPointer<QTabBar> m_bar;
    int m_index;
};

} // namespace

TabBarAccessible::TabBarAccessible(QTabBar *bar)
    : QAccessibleWidget(bar, QAccessible::PageTabList)
{ }

TabBarAccessible::~TabBarAccessible()
{
    // The tabs have no object whose destruction would remove them from Qt's cache, so it is done
    // here by id.
    for (QAccessible::Id id : std::as_const(m_tabs))
        QAccessible::deleteAccessibleInterface(id);
}

QTabBar *TabBarAccessible::bar() const
{
    return static_cast<QTabBar *>(widget());
}

QString TabBarAccessible::text(QAccessible::Text kind) const
{
    // As Qt's own: the bar is called by its current tab.
    if (kind == QAccessible::Name && bar()->accessibleName().isEmpty())
        return spokenCaption(bar()->tabText(bar()->currentIndex()));
    return QAccessibleWidget::text(kind);
}

int TabBarAccessible::childCount() const
{
    return bar()->count();
}

QAccessibleInterface *TabBarAccessible::child(int index) const
{
    // Checked before the cache, which keeps entries of removed tabs. After going from three tabs
    // to two, child(2) is null; when a third comes back, the same interface serves it.
    if (index < 0 || index >= bar()->count())
        return nullptr;
    if (const auto found = m_tabs.constFind(index); found != m_tabs.cend())
        return QAccessible::accessibleInterface(*found);
    auto *tab = new TabAccessible(bar(), index);
    // Registering hands the interface to Qt's cache and gives the id that indexOfChild() compares.
    m_tabs.insert(index, QAccessible::registerAccessibleInterface(tab));
    return tab;
}

int TabBarAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    if (!child)
        return -1;
    const QAccessible::Id id = QAccessible::uniqueId(const_cast<QAccessibleInterface *>(child));
    for (auto it = m_tabs.cbegin(); it != m_tabs.cend(); ++it) {
        // An entry left over from a removed tab is no longer a child, though its id is still
        // known.
        if (it.value() == id)
            return it.key() < bar()->count() ? it.key() : -1;
    }
    return -1;
}

QAccessibleInterface *TabBarAccessible::childAt(int x, int y) const
{
    // Where no tab lies under the point, tabAt() gives -1 and child() turns that into null.
    return child(bar()->tabAt(bar()->mapFromGlobal(QPoint(x, y))));
}

QAccessibleInterface *TabBarAccessible::focusChild() const
{
    if (!bar()->hasFocus())
        return nullptr;
    // An empty bar has the current index -1, which also ends as null.
    return child(bar()->currentIndex());
}
