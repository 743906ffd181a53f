#pragma once

#include "core/app/appstate.h"
#include "core/app/session.h"
#include "core/data/tdm.h"
#include "ui/common/services.h"

// The session and services a benchmark hands the windows it measures: its data module and the
// application state.
inline Services &benchServices()
{
    static Session session(dm(), appState());
    static Services services(session);
    return services;
}
