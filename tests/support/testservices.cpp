/*
 * Builds one shared session and service set, on first use, over dm() and appState().
 */
#include "testservices.h"

#include "core/app/appstate.h"
#include "core/data/tdm.h"

Session &testSession()
{
    static Session session(dm(), appState());
    return session;
}

Services &testServices()
{
    static Services services(testSession());
    return services;
}
