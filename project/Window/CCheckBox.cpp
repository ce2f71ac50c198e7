#include "CCheckBox.h"

#include "MultiLineButton.h"

#include <QLabel>
#include <QStyleOptionButton>

CCheckBox::CCheckBox(QWidget *parent)
    : QCheckBox(parent)
{
    setSizePolicy(
        QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred, QSizePolicy::CheckBox));
    QStyleOptionButton option;
    initStyleOption(&option);
    m_pLabel = multi_line_button::AddTextLabel(this, option, QStyle::SE_CheckBoxContents);
    m_pLabel->setObjectName("label_checkBox_content");
}

void CCheckBox::setText(const QString &text)
{
    m_pLabel->setText(text);
}

void CCheckBox::setAlignment(Qt::Alignment alignment)
{
    m_pLabel->setAlignment(alignment);
}

// No hint of its own: the layout and the label's height for width size the box.
QSize CCheckBox::sizeHint() const
{
    return QSize();
}

void CCheckBox::paintEvent(QPaintEvent *)
{
    QStyleOptionButton option;
    initStyleOption(&option);
    multi_line_button::PaintIndicator(this, option, m_pLabel, QStyle::SE_CheckBoxIndicator,
                                      QStyle::PE_IndicatorCheckBox);

    // The label takes the colour the host's style sheet gives to check boxes, once.
    if (!m_textColorApplied) {
        m_textColorApplied = true;
        m_pLabel->setStyleSheet(QString("QLabel#label_checkBox_content{ color: %1}")
                                    .arg(palette().color(QPalette::WindowText).name()));
    }
}

bool CCheckBox::hitButton(const QPoint &pos) const
{
    return rect().contains(pos);
}
