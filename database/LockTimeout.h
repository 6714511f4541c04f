#pragma once
// How long a session of the company database waits for another session's lock (a write, LOCK TABLE,
// SELECT ... FOR UPDATE) before it gives up: the installation's setting "lock_timeout" in seconds
// (ZARVENTO_LOCK_TIMEOUT or the settings file), 60 when unset or not a number of seconds.

namespace database {

double lockTimeoutSetting();

}  // namespace database
