#pragma once

#include "testservices.h"
#include "core/app/session.h"
#include "ui/common/services.h"

// The session and services a window test hands its windows: the test's data module (dm())
// and the application state. The program's pickers and openers are connected only where a
// test asks for them (Modules::installEditors(testServices())).
Session &testSession();
Services &testServices();
