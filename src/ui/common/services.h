#pragma once

#include "core/app/session.h"

// What a window is handed when it is made: the session (the open account set, the operator,
// the settings). The program makes one at start-up; a test makes its own.
class Services
{
public:
    explicit Services(Session &session) : m_session(session) {}
    Services(const Services &) = delete;
    Services &operator=(const Services &) = delete;

    Session &session() const { return m_session; }

private:
    Session &m_session;
};

// A window that was handed the services keeps them here.
class WithServices
{
public:
    Services &services() const { return m_services; }
    Session &session() const { return m_services.session(); }

protected:
    explicit WithServices(Services &services) : m_services(services) {}

private:
    Services &m_services;
};
