#include "screens/webview_screen.h"

WebViewScreen::WebViewScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("WebViewScreen"));
}
