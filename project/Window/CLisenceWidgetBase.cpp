/*
 * Hands the parent to QFrame; subclasses supply the page's content and scroll bar.
 */
#include "CLisenceWidgetBase.h"

CLisenceWidgetBase::CLisenceWidgetBase(QWidget *parent)
    : QFrame(parent)
{ }
