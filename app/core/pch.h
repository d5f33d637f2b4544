#pragma once
// Precompiled for the application library: the Qt headers nearly every file includes.
#include <QtCore>
#include <QtGui>
#include <QtWidgets>
#include <QtNetwork>
#include <QCoroTask>
#include <functional>
#include <memory>
#include <optional>
#include <vector>
