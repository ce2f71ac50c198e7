#pragma once
// Takes the member window's place in tests that need a window of its class name: the error
// filter and the facade find that window among a dialog's ancestors by name.

#include <QDialog>

class CUIMemberInfo : public QDialog {
    Q_OBJECT
public:
    explicit CUIMemberInfo(QWidget *parent = nullptr);
};
