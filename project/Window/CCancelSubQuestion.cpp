/*
 * Offers the cancellation reasons from the member cache as a two-column grid of check boxes and
 * leads on to the verification-code dialog. Cancel my plan first stores the ticked ids and the
 * free text in the cache, Skip goes on without storing, and Remain my plan just closes. The
 * free-text box is created only when the reason with id 1 is among those offered. While that
 * reason is ticked, its text alone decides whether the cancel button is enabled; otherwise one
 * ticked reason is enough.
 */
#include "CCancelSubQuestion.h"

#include "CCacheMemberData.h"
#include "CCheckBox.h"
#include "CWidgetTitle.h"
#include "CancelSubControls.h"
#include "LanguageManager.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTextEdit>

#include <algorithm>

using cancel_sub::MakeButton;
using cancel_sub::Tr;

namespace {

const int kOtherReasonId = 1;
const int kListWidth = 522;
const int kOtherReasonWidth = 500;

// Whether the position falls between the two halves of a surrogate pair.
bool SplitsPair(const QString &text, int position)
{
    return position > 0 && position < text.size() && text.at(position - 1).isHighSurrogate()
        && text.at(position).isLowSurrogate();
}

} // namespace

namespace cancel_sub_question {

// Returns the half-open range to delete so that the text fits, or an empty range when it already
// does. The excess is taken from just before the cursor, where typing or pasting has put it, so
// older text on both sides survives. With a limit of 5, "abcXYde" and the cursor at 5, the excess
// is 2 and the range 3 to 5, which leaves "abcde".
QPair<int, int> ExcessRun(const QString &text, int cursor, int maxLength)
{
    const int excess = text.size() - maxLength;
    if (excess <= 0)
        return {0, 0};
    // Keeps the range inside the text: with an excess of 3 and the cursor at 1, last becomes 3 and
    // first 0 instead of -2.
    int last = std::min(std::max(cursor, excess), int(text.size()));
    int first = last - excess;
    // Half a surrogate pair is no valid character, so a range that would cut one grows to take it
    // whole. The shortened text can therefore end up one or two units below the limit.
    if (SplitsPair(text, first))
        --first;
    if (SplitsPair(text, last))
        ++last;
    return {first, last};
}

} // namespace cancel_sub_question

CCancelSubQuestion::CCancelSubQuestion(const CUIPermissionItem::STCancelSubscribeInfo &cancelInfo,
                                       QWidget *parent)
    : CInnerDialogBase(parent)
    , m_stCancelInfo(cancelInfo)
{
    // Has to come first, since it creates the title that FinishDialog is given.
    initUi();
    cancel_sub::FinishDialog(this, m_pTitle);
}

void CCancelSubQuestion::initUi()
{
    m_pTitle = new CWidgetTitle(this);
    m_pTitle->setMinimumHeight(30);

    auto *heading = new QLabel(Tr("We'd like to know why you want to unsubscribe"), this);
    heading->setObjectName("label_cancel_sub_question_title");
    heading->setWordWrap(true);
    auto *headingRow = new QHBoxLayout;
    headingRow->setSpacing(0);
    headingRow->setContentsMargins(30, 0, 30, 0);
    headingRow->addWidget(heading);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pTitle);
    layout->addLayout(headingRow);
    layout->addLayout(CreateReasonList());
    layout->addLayout(CreateButtonRow());
}

// The scroll area keeps 8 px on the side of its scroll bar and 20 px inside towards it.
QVBoxLayout *CCancelSubQuestion::CreateReasonList()
{
    const bool rtl = LanguageManager::GetInstance()->IsRTL();
    m_pScrollArea = new QScrollArea(this);
    m_pScrollArea->setObjectName("ScrollArea");
    m_pScrollArea->setWidgetResizable(true);
    m_pScrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pScrollArea->setFrameShape(QFrame::NoFrame);
    m_pScrollArea->setFixedWidth(kListWidth);
    m_pScrollArea->setMaximumHeight(m_nListHeight);

    auto *contents = new QWidget(m_pScrollArea);
    contents->setObjectName("scrollAreaWidgetContents");
    auto *contentsLayout = new QVBoxLayout(contents);
    contentsLayout->setSpacing(0);
    contentsLayout->setContentsMargins(rtl ? 20 : 0, 0, rtl ? 0 : 20, 0);
    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(20);
    grid->setVerticalSpacing(24);
    // The check boxes take grid->parentWidget() as their parent, which is null until the grid sits
    // in a widget's layout, so this precedes createReasonCheckBox.
    contentsLayout->addLayout(grid);
    if (createReasonCheckBox(grid)) {
        contentsLayout->addSpacing(20);
        contentsLayout->addWidget(CreateOtherReasonEdit(contents));
    }
    // Rows keep their own height at the top of a list taller than they need.
    contentsLayout->addStretch();
    m_pScrollArea->setWidget(contents);

    auto *list = new QVBoxLayout;
    list->setSpacing(20);
    list->setContentsMargins(rtl ? 8 : 30, 24, rtl ? 30 : 8, 0);
    list->addWidget(m_pScrollArea);
    return list;
}

QTextEdit *CCancelSubQuestion::CreateOtherReasonEdit(QWidget *parent)
{
    m_pOtherReasonEdit = new QTextEdit(parent);
    m_pOtherReasonEdit->setObjectName("textEdit_cancel_sub_other_reason");
    m_pOtherReasonEdit->setFixedSize(kOtherReasonWidth, m_nOtherReasonHeight);
    m_pOtherReasonEdit->setContextMenuPolicy(Qt::NoContextMenu);
    // Pasted formatting or pictures would reach the request as stray characters.
    m_pOtherReasonEdit->setAcceptRichText(false);
    m_pOtherReasonEdit->hide();
    connect(m_pOtherReasonEdit, &QTextEdit::textChanged, this,
            &CCancelSubQuestion::SlotOtherReasonTextChanged);
    return m_pOtherReasonEdit;
}

QHBoxLayout *CCancelSubQuestion::CreateButtonRow()
{
    QPushButton *skip = MakeButton(this, "button_cancel_sub_question_skip", Tr("Skip"));
    m_pCancelPlanButton
        = MakeButton(this, "button_cancel_sub_question_cancel", Tr("Cancel my plan"));
    // Nothing is ticked yet; the check box and text slots enable it later.
    m_pCancelPlanButton->setEnabled(false);
    QPushButton *remain
        = MakeButton(this, "button_cancel_sub_question_remain", Tr("Remain my plan"));
    connect(skip, &QPushButton::clicked, this, &CCancelSubQuestion::SlotSkipClicked);
    connect(m_pCancelPlanButton, &QPushButton::clicked, this,
            &CCancelSubQuestion::SlotCancelPlanClicked);
    connect(remain, &QPushButton::clicked, this, &QDialog::close);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(20);
    buttons->setContentsMargins(30, 32, 30, 30);
    buttons->addWidget(skip);
    buttons->addStretch();
    buttons->addWidget(m_pCancelPlanButton);
    buttons->addWidget(remain);
    return buttons;
}

// Creates one box per cached reason and returns whether the free-text reason is among them, which
// tells the caller to add the edit. With no reasons the grid stays empty and the cancel button
// stays disabled, leaving Skip as the way on.
bool CCancelSubQuestion::createReasonCheckBox(QGridLayout *grid)
{
    m_vecReasonCheckBoxes.clear();
    const QVector<STReasonInfo> reasons = CCacheMemberData::GetInstance()->GetQuestionInfo();
    bool hasOther = false;
    for (int i = 0; i < reasons.size(); ++i) {
        auto *box = new CCheckBox(grid->parentWidget());
        box->setObjectName("checkBox_cancel_sub_reason");
        // buildReportReasonInfo reads the id back from this property, so both places must use the
        // same name.
        box->setProperty("reasonID", reasons.at(i).id);
        // The service's wording, shown as it stands.
        box->findChild<QLabel *>("label_checkBox_content")->setTextFormat(Qt::PlainText);
        box->setText(reasons.at(i).text);
        box->setAlignment(LanguageManager::GetInstance()->GetLeadingAlignment() | Qt::AlignTop);
        connect(box, &QCheckBox::stateChanged, this,
                &CCancelSubQuestion::SlotReasonCheckBoxChecked);
        if (reasons.at(i).id == kOtherReasonId) {
            m_pOtherReasonCheckBox = box;
            connect(box, &QCheckBox::stateChanged, this,
                    &CCancelSubQuestion::SlotOtherReasonChecked);
            hasOther = true;
        } else {
            // The free-text box is kept out of this list because its tick counts only together
            // with its text.
            m_vecReasonCheckBoxes.append(box);
        }
        // Fills row by row: index 3 lands in row 1, column 1.
        grid->addWidget(box, i / 2, i % 2);
    }
    return hasOther;
}

void CCancelSubQuestion::SlotReasonCheckBoxChecked()
{
    // An empty free text blocks the button even when ordinary reasons are ticked too.
    if (m_pOtherReasonCheckBox && m_pOtherReasonCheckBox->isChecked()) {
        m_pCancelPlanButton->setEnabled(!m_pOtherReasonEdit->toPlainText().isEmpty());
        return;
    }
    m_pCancelPlanButton->setEnabled(std::any_of(m_vecReasonCheckBoxes.cbegin(),
                                                m_vecReasonCheckBoxes.cend(),
                                                [](CCheckBox *box) { return box->isChecked(); }));
}

void CCancelSubQuestion::SlotOtherReasonChecked(int state)
{
    const bool checked = state == Qt::Checked;
    m_pOtherReasonEdit->setVisible(checked);
    // The list grows by exactly the height of the edit and returns to its base height when the
    // reason is unticked.
    m_pScrollArea->setFixedHeight(m_nListHeight + (checked ? m_nOtherReasonHeight : 0));
    // Ties the dialog to its size hint, so that it grows and shrinks along with the list.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void CCancelSubQuestion::SlotOtherReasonTextChanged()
{
    QString text = m_pOtherReasonEdit->toPlainText();
    m_pCancelPlanButton->setEnabled(!text.isEmpty());
    const QPair<int, int> run
        = cancel_sub_question::ExcessRun(text, m_pOtherReasonEdit->textCursor().position(),
                                         cancel_sub_question::OtherReasonMaxLength);
    if (run.first == run.second)
        return;
    text.remove(run.first, run.second - run.first);
    // Comes back here with a text within the limit.
    m_pOtherReasonEdit->setPlainText(text);
    // setPlainText moves the cursor to the start, so it is put back where the removed run began
    // and typing can continue there.
    QTextCursor cursor = m_pOtherReasonEdit->textCursor();
    cursor.setPosition(run.first);
    m_pOtherReasonEdit->setTextCursor(cursor);
}

// Builds a fresh record and assigns it over the cached one, so no ids or text of an earlier choice
// remain. Text typed before the free-text reason was unticked again is left out.
void CCancelSubQuestion::buildReportReasonInfo()
{
    STReportReasonInfo choice;
    for (CCheckBox *box : qAsConst(m_vecReasonCheckBoxes)) {
        if (box->isChecked())
            choice.reason_ids.append(box->property("reasonID").toInt());
    }
    if (m_pOtherReasonCheckBox && m_pOtherReasonCheckBox->isChecked()) {
        choice.reason_ids.append(m_pOtherReasonCheckBox->property("reasonID").toInt());
        choice.other_text = m_pOtherReasonEdit->toPlainText();
    }
    CCacheMemberData::GetInstance()->GetReportReasonInfo() = choice;
}

void CCancelSubQuestion::SlotSkipClicked()
{
    cancel_sub::ShowCodeDialog(m_stCancelInfo);
    close();
}

void CCancelSubQuestion::SlotCancelPlanClicked()
{
    // Stored before the code dialog opens, because that dialog is handed only m_stCancelInfo,
    // which does not carry this choice.
    buildReportReasonInfo();
    SlotSkipClicked();
}
