/*
 * Pulls the host text afresh for each ping, resolves it, sends one echo and raises one of two
 * events.
 */
#include "THIPing.h"

THIPing::THIPing(Settings settings) : THIPing(settings, makeIcmpEchoer(settings.sockets)) {}

THIPing::THIPing(Settings settings, std::unique_ptr<IcmpEchoer> echoer)
    : m_settings(settings)
    , m_echoer(std::move(echoer))
{
}

THIPing::~THIPing() = default;

void THIPing::doPing(const Value &)
{
    const IcmpEchoer::Address address = m_echoer->resolve(host.pull().toText());
    // Without an address the echo is skipped and onFailure follows.
    if (address && m_echoer->echo(*address, m_settings.payloadSize, m_settings.timeout) == IcmpEchoer::Echo::Answered)
        onSuccess();
    else
        onFailure();
}
