#pragma once
// The selectors of a Qt style sheet, read well enough to ask whether a widget tree has a widget
// that each one selects: class names, object names and the descendant and child combinators
// count; property values and pseudo-states, which only pick a state, do not.

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

class CSheetSelectors
{
public:
    explicit CSheetSelectors(const QString &styleSheet);

    QStringList Selectors() const { return m_selectors; }
    // Whether the selector picks the widget: its last step the widget, each step before it an
    // ancestor (">": the parent) further up.
    static bool Selects(const QString &selector, const QWidget *widget);

private:
    QStringList m_selectors;
};
