/*
 * Builds an empty dialog that starts at 760 by 560 pixels.
 */
#include "CUIMemberInfo.h"

CUIMemberInfo::CUIMemberInfo(QWidget *parent)
    : QDialog(parent)
{
    resize(760, 560);
}
