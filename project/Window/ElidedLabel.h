#pragma once
// A label that draws as many lines of its text as fit its height and elides the last one (the
// titles of the offer cards). The height at its first paint is the most it ever uses.

#include "kxmember_export.h"

#include <QLabel>

class KXMEMBER_EXPORT ElidedLabel : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(bool isElided READ isElided)
public:
    explicit ElidedLabel(QWidget *parent = nullptr);
    // The text is kept for painting only; the label's own text stays empty until setText.
    ElidedLabel(const QString &text, QWidget *parent = nullptr);

    QString text() const { return m_strText; }
    void setText(const QString &text);
    bool isElided() const { return m_bElided; }

    // The direction of the text layout; automatic (from the text) until set.
    void SetLayoutDirection(Qt::LayoutDirection direction);

signals:
    // On every paint that reaches the last line that fits: whether text was left out.
    void elisionChanged(bool elided);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    Qt::Alignment LayoutAlignment() const;

    bool m_bElided = false;
    bool m_bHeightCaptured = false;
    QString m_strText;
    int m_nMaxHeight = -1;
    Qt::LayoutDirection m_direction = Qt::LayoutDirectionAuto;
};
