/*
 * Starts the send check tool through runStartedProgram. It reads the SendCheck configuration from
 * the default profile only to name the database. It then takes a single-instance lock keyed by the
 * tool's name and that database name. With the lock held, it runs the check on the arguments and
 * the current time.
 */
#include "common/Configuration.h"
#include "common/Profile.h"
#include "common/SingleInstance.h"
#include "common/widgets/StartedProgram.h"
#include "tools/retcheck/SendCheck.h"

int main(int argc, char** argv) {
    return ret::runStartedProgram(
        argc, argv, ret::programUsage(QStringLiteral("retcheck")), ret::check::NotRun,
        [](ret::ProgramStart& start) {
            // one copy per user and database: a copy working on another database runs
            const ret::Configuration config = ret::ReadConfiguration(
                ret::Deliverable::SendCheck, ret::Profile(ret::Profile::defaultLocation()));
            ret::SingleInstance instance(QStringLiteral("retcheck"), ret::databaseName(config));
            // While another copy holds the lock, the user is told and Busy is returned; the check
            // does not run.
            if (!instance.acquire()) {
                start.messages->inform(ret::MsgIcon::Information,
                                       QStringLiteral("La aplicación ya se encuentra en Ejecución"),
                                       ret::check::kToolTitle);
                return int(ret::check::Busy);
            }
            // mid(1) drops the program's path, so the check sees only its own arguments.
            return ret::check::runSendCheck(start.app->arguments().mid(1),
                                            ret::Profile(ret::Profile::defaultLocation()),
                                            *start.messages, QDateTime::currentDateTime());
        });
}
