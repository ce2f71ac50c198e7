#pragma once
// The form of the quick sign-in dialog: a title strip, the question and a column of three
// buttons (quick sign-in with its loading gif, sign-in by hand, later).

class CGifButton;
class CWidgetTitle;
class QDialog;
class QLabel;
class QPushButton;

class CQuickLoginDialogUI
{
public:
    void setupUi(QDialog *dialog);

    CWidgetTitle *widgetTitle = nullptr;
    QLabel *label_title = nullptr;
    CGifButton *button_quicklogin = nullptr;
    QPushButton *button_loginhere = nullptr;
    QPushButton *button_cancel = nullptr;
};
