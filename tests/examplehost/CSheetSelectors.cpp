/*
 * Turns a style sheet into a list of selectors and tests each against live widgets. The
 * constructor reduces the sheet's text to comma-separated selectors. Selects parses one into
 * steps, then matches them from right to left, climbing the parent chain. It uses only its
 * arguments, so it needs no CSheetSelectors object.
 */
#include "CSheetSelectors.h"

#include <QRegularExpression>
#include <QWidget>

namespace {

struct STStep
{
    QString className; // empty or "*": any class
    QString objectName;
    bool parentOfNext = false; // ">" after this step: it is the next step's parent
};

// "Type#name[property=value]:state::subcontrol" steps, separated by spaces or ">".
QList<STStep> Steps(const QString &selector)
{
    static const QRegularExpression kStep(R"((>)?\s*([A-Za-z_*][\w-]*)?(?:#([\w-]+))?)"
                                          R"((?:\[[^\]]*\])*(?:::?!?[\w-]+(?:\([^)]*\))?)*\s*)");
    QList<STStep> steps;
    bool child = false;
    for (auto match = kStep.globalMatch(selector.simplified()); match.hasNext();) {
        const QRegularExpressionMatch step = match.next();
        // Each part of the pattern is optional, so it can match nothing, as at the end of the
        // text.
        if (step.capturedLength() == 0)
            continue;
        // A step of only properties or states is dropped, but its ">" carries over to the next
        // named step.
        if (step.captured(2).isEmpty() && step.captured(3).isEmpty()) {
            child = child || !step.captured(1).isEmpty();
            continue;
        }
        child = child || !step.captured(1).isEmpty();
        // In "A > B" the ">" is captured with B but stored on A.
        if (child && !steps.isEmpty())
            steps.last().parentOfNext = true;
        // A class in a namespace is written with "--" for "::".
        steps.append({step.captured(2).replace("--", "::"), step.captured(3), false});
        child = false;
    }
    return steps;
}

bool Matches(const STStep &step, const QWidget *widget)
{
    const bool anyClass = step.className.isEmpty() || step.className == "*";
    return (anyClass || widget->inherits(qPrintable(step.className)))
        && (step.objectName.isEmpty() || widget->objectName() == step.objectName);
}

// Steps [0, last] against the widget and its ancestors, the last step on the widget itself.
bool MatchesFrom(const QList<STStep> &steps, int last, const QWidget *widget)
{
    if (!Matches(steps.at(last), widget))
        return false;
    if (last == 0)
        return true;
    const bool child = steps.at(last - 1).parentOfNext;
    for (const QWidget *up = widget->parentWidget(); up; up = up->parentWidget()) {
        // A failed ancestor doesn't end the search: for "A > B C", a nearer B outside A gives way
        // to one further up.
        if (MatchesFrom(steps, last - 1, up))
            return true;
        if (child)
            return false;
    }
    return false;
}

} // namespace

CSheetSelectors::CSheetSelectors(const QString &styleSheet)
{
    QString text = styleSheet;
    text.remove(QRegularExpression(R"(/\*.*?\*/)", QRegularExpression::DotMatchesEverythingOption));
    // "A, B {x} C {y}" becomes "A, B , C ,", so one split yields A, B and C.
    text.replace(QRegularExpression(R"(\{[^}]*\})"), ",");
    for (const QString &selector : text.split(',', Qt::SkipEmptyParts)) {
        if (!selector.trimmed().isEmpty())
            m_selectors << selector.simplified();
    }
}

bool CSheetSelectors::Selects(const QString &selector, const QWidget *widget)
{
    const QList<STStep> steps = Steps(selector);
    // The empty check also keeps the last index from being -1.
    return !steps.isEmpty() && MatchesFrom(steps, steps.size() - 1, widget);
}
