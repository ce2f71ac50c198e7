#pragma once
// The grey mask the window hub lays over a window while one of its inner dialogs is shown; a
// child of that window.

#include "kxmember_export.h"

#include <QLabel>

class KXMEMBER_EXPORT CMaskLabel : public QLabel
{
    Q_OBJECT

public:
    explicit CMaskLabel(QWidget *parent = nullptr);
};
