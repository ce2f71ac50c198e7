#pragma once
// The form of the message box: a title strip, the message and the Cancel and Yes buttons.

class CWidgetTitle;
class QDialog;
class QLabel;
class QPushButton;

class CUIMessageBoxUI
{
public:
    void setupUi(QDialog *dialog);

    CWidgetTitle *widgetTitle = nullptr;
    QLabel *label_title = nullptr;
    QPushButton *button_cancel = nullptr;
    QPushButton *button_sure = nullptr;
};
