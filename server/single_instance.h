#pragma once
// Is another copy already serving on our port?

namespace pv::server {

enum class PortHolder { None, Parvelok, Other };

// After an update the new copy starts while the old one still lets go of the
// port: wait up to 60 × (300 ms try + 500 ms) while 127.0.0.1:port accepts.
void waitForOldCopy(int port);

// Who answers on 127.0.0.1:port: nobody, a copy of this program (its
// /api/ping mentions "parvelok"), or something else.
PortHolder probePort(int port);

}  // namespace pv::server
