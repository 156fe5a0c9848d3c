/*
 * Starts the installer. runStartedProgram supplies the message sink, and an Installer on the
 * default profile runs. Its result becomes the exit code.
 */
#include "common/widgets/StartedProgram.h"
#include "tools/retsetup/Installer.h"

int main(int argc, char** argv) {
    return ret::runStartedProgram(argc, argv, ret::programUsage(QStringLiteral("retsetup")), 1,
                                  [](ret::ProgramStart& start) {
                                      const ret::Profile profile(ret::Profile::defaultLocation());
                                      ret::setup::Installer installer(profile, *start.messages);
                                      return installer.run();
                                  });
}
