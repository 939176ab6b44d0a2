#pragma once

#include <QAccessibleWidget>
#include <QHash>

class QTabBar;

// A tab bar whose accessible children are its tabs and nothing else. Qt's own
// also counts its two scroll buttons, hidden or not, so that a screen reader
// places the second of two tabs "2 of 4", and names them in English.
class TabBarAccessible : public QAccessibleWidget
{
public:
    explicit TabBarAccessible(QTabBar *bar);
    ~TabBarAccessible() override;

    QString text(QAccessible::Text kind) const override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;

    QTabBar *bar() const;

private:
    // One interface per tab, made when first asked for, kept for the bar's life.
    mutable QHash<int, QAccessible::Id> m_tabs;
};
