/*
 * Places windows on screens, re-polishes widgets after property changes and keeps a grey mask over
 * a parent while its dialog is shown. The mask path starts in eventFilter: a Show files the dialog
 * with its parent and creates the mask, while a Hide or the dialog's destruction looks that record
 * up and removes the mask. Both maps are keyed by object address, so the destroyed handlers purge
 * entries before an address can be reused.
 */
#include "CWidgetSupport.h"

#include "CMaskLabel.h"
#include "CStyleDialog.h"
#include "WindowPlacement.h"

#include <QBoxLayout>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

namespace {

QBoxLayout *CenterLayout(QBoxLayout *layout, QWidget *widget)
{
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    layout->addWidget(widget);
    layout->addStretch(1);
    return layout;
}

// Keeps the order of QGuiApplication::screens(), so an index found in the geometry list also fits
// the availableGeometry list and PrimaryScreenIndex.
QVector<QRect> ScreenRects(QRect (QScreen::*area)() const)
{
    QVector<QRect> rects;
    for (const QScreen *screen : QGuiApplication::screens())
        rects.append((screen->*area)());
    return rects;
}

int PrimaryScreenIndex()
{
    // indexOf gives -1 when the primary screen is not listed; qMax turns that into index 0.
    return qMax(0, QGuiApplication::screens().indexOf(QGuiApplication::primaryScreen()));
}

} // namespace

QHBoxLayout *CWidgetSupport::CreateHCenterLayout(QWidget *widget)
{
    auto *layout = new QHBoxLayout;
    CenterLayout(layout, widget);
    return layout;
}

QVBoxLayout *CWidgetSupport::CreateVCenterLayout(QWidget *widget)
{
    auto *layout = new QVBoxLayout;
    CenterLayout(layout, widget);
    return layout;
}

void CWidgetSupport::PolishStyle(QWidget *widget, const QMap<QString, bool> &properties)
{
    if (!widget)
        return;
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        widget->setProperty(it.key().toUtf8().constData(), it.value());
    // Qt does not re-evaluate property selectors when a dynamic property changes, so without
    // unpolish and polish the widget would keep its old look.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

QWidget *CWidgetSupport::GetParentWidget(QWidget *widget, const QString &className)
{
    QWidget *found = nullptr;
    for (QWidget *ancestor = widget ? widget->parentWidget() : nullptr; ancestor;
         ancestor = ancestor->parentWidget()) {
        // No break after a match: each further ancestor overwrites the result, which is what makes
        // the outermost one win.
        if (className.isEmpty() || className == QLatin1String(ancestor->metaObject()->className()))
            found = ancestor;
    }
    return found;
}

void CWidgetSupport::MoveWindow(QWidget *window, QWidget *reference)
{
    if (!window || !reference)
        return;
    const QVector<QRect> screens = ScreenRects(&QScreen::geometry);
    const int index = KXWindowPlacement::ScreenContaining(screens, reference->geometry().center(),
                                                          PrimaryScreenIndex());
    window->move(
        KXWindowPlacement::CentredOn(screens.value(index), window->frameGeometry().size()));
}

void CWidgetSupport::MoveWindow(QWidget *window)
{
    if (!window || !window->parentWidget())
        return;
    const QRect parent = window->parentWidget()->geometry();
    // Full geometry picks the screen, but the clamp uses that screen's available area, which
    // leaves out the space reserved by taskbars and docks.
    const int index = KXWindowPlacement::ScreenMostCovering(ScreenRects(&QScreen::geometry), parent,
                                                            PrimaryScreenIndex());
    const QSize size = window->frameGeometry().size();
    window->move(
        KXWindowPlacement::ClampedInto(KXWindowPlacement::CentredOn(parent, size), size,
                                       ScreenRects(&QScreen::availableGeometry).value(index)));
}

bool CWidgetSupport::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show) {
        auto *dialog = qobject_cast<CStyleDialog *>(watched);
        if (dialog && dialog->parentWidget())
            ShowMask(dialog, dialog->parentWidget());
    } else if (event->type() == QEvent::Hide) {
        HideMask(watched);
    }
    return QObject::eventFilter(watched, event);
}

void CWidgetSupport::ShowMask(QObject *dialog, QWidget *parent)
{
    m_shownDialogs.insert(dialog, parent);
    // A dialog can be shown many times; the unique connection stops the slot from being connected
    // again at each Show.
    connect(dialog, &QObject::destroyed, this, &CWidgetSupport::SlotDialogDestroyed,
            Qt::UniqueConnection);
    // One mask serves a parent, so a further dialog over it is only recorded.
    if (m_mapMasks.contains(parent))
        return;

    auto *mask = new CMaskLabel(parent);
    m_mapMasks.insert(parent, mask);
    connect(parent, &QObject::destroyed, this, &CWidgetSupport::SlotParentDestroyed,
            Qt::UniqueConnection);
    mask->setObjectName("label_gray");
    mask->setStyleSheet(
        QString("QLabel{ background-color: rgba(100, 100, 100, 50%); border-radius: %1px; }")
            .arg(0));
    mask->resize(parent->size());
    mask->move(0, 0);
    mask->show();
}

void CWidgetSupport::HideMask(QObject *dialog)
{
    const auto shown = m_shownDialogs.constFind(dialog);
    if (shown == m_shownDialogs.cend())
        return;
    // The parent is read before the erase, which invalidates the iterator. Taking the mask out of
    // the map at once lets the next Show create a new one while this one still waits for
    // deleteLater.
    const QPointer<CMaskLabel> mask = m_mapMasks.take(shown.value());
    m_shownDialogs.erase(shown);
    if (mask)
        mask->deleteLater();
}

void CWidgetSupport::SlotDialogDestroyed(QObject *dialog)
{
    HideMask(dialog);
}

void CWidgetSupport::SlotParentDestroyed(QObject *parent)
{
    m_mapMasks.remove(parent);
    // erase returns the following entry, so removal during the walk is sound; dialogs of other
    // parents stay recorded.
    for (auto it = m_shownDialogs.begin(); it != m_shownDialogs.end();)
        it = it.value() == parent ? m_shownDialogs.erase(it) : std::next(it);
}
