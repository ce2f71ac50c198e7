#pragma once
// The password edit of the sign-in and verification dialogs, with a switch button inside it that
// shows or hides the password. The password can be neither copied nor selected by keyboard.

#include "kxmember_export.h"

#include <QLineEdit>

class QPushButton;

class KXMEMBER_EXPORT CustomButtonEdit : public QLineEdit
{
    Q_OBJECT
public:
    // bLeft: the switch sits on the left (right-to-left languages), else on the right.
    explicit CustomButtonEdit(bool bLeft, QWidget *parent = nullptr);

public slots:
    // Shows the text (true) or hides it as a password (false); the switch's property "show"
    // follows, for the style sheet.
    void SlotShowTextLineEdit(bool show);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPushButton *m_pSwitchButton = nullptr;
    bool m_bLeft = false;
};
