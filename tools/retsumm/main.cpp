/*
 * Starts the send summary tool through runStartedProgram. It reads the SendSummary configuration
 * from the default profile only to name the database. It then takes a single-instance lock keyed
 * by the tool's name and that database name. With the lock held, it runs the summary on the
 * arguments and the current time.
 */
#include "common/Configuration.h"
#include "common/Profile.h"
#include "common/SingleInstance.h"
#include "common/widgets/StartedProgram.h"
#include "tools/retsumm/SendSummary.h"

int main(int argc, char** argv) {
    return ret::runStartedProgram(
        argc, argv, ret::programUsage(QStringLiteral("retsumm")), ret::summary::NotRun,
        [](ret::ProgramStart& start) {
            // one copy per user and database: a copy working on another database runs
            const ret::Configuration config = ret::ReadConfiguration(
                ret::Deliverable::SendSummary, ret::Profile(ret::Profile::defaultLocation()));
            ret::SingleInstance instance(QStringLiteral("retsumm"), ret::databaseName(config));
            // While another copy holds the lock, the user is told and Busy is returned; the
            // summary does not run.
            if (!instance.acquire()) {
                start.messages->inform(ret::MsgIcon::Information,
                                       QStringLiteral("La aplicación ya se encuentra en Ejecución"),
                                       QString::fromUtf8("Presentación Telemática"));
                return int(ret::summary::Busy);
            }
            // mid(1) drops the program's path, and the profile is read afresh from its default
            // location for the summary itself.
            return ret::summary::runSendSummary(start.app->arguments().mid(1),
                                                ret::Profile(ret::Profile::defaultLocation()),
                                                *start.messages, QDateTime::currentDateTime());
        });
}
