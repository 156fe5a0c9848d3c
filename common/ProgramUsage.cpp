/*
 * Holds the description of each of the module's five command-line programs and turns it into the
 * plain-text answers to --help and --version and to a refused command line. Each program's
 * description is one aggregate built by its own function and collected once into programUsages().
 * programUsage() looks one up by name, and the manual page is written from the same values, so
 * both show the same texts. wrapped() breaks texts at 79 columns, and listedOptions() adds --help
 * and --version to every program's own options.
 */
#include "common/ProgramUsage.h"

#include <cstdlib>

namespace ret {
namespace {

// One paragraph about files is shared by every program, so each help text and manual describes the
// profile in the same words.
const QString kProfile = QString::fromUtf8(
    "El perfil del integrador, HUB000.INI, se lee de $HUB000_INI o, sin esa variable, de "
    "~/.config/velkar/HUB000.INI; su SysPath es el directorio del sistema, con 0947/, RPT/ "
    "(los reportes) y TMP/.");

// The braces below fill ProgramUsage's members in declaration order: name, summary, calls,
// description, options, exit codes, files and examples. An empty string in the calls stands for
// the bare call, which is shown as the name alone.
ProgramUsage retdecl() {
    // Some option values do not make answerCommandLine take the next argument: a value with a
    // blank ("DIR RUC PERIODO") and a value in brackets ("[ARCHIVO]"). A plain value such as "PDF"
    // does, so in "--pdf --x.pdf" the "--x.pdf" is taken as the file, not refused as an unknown
    // option.
    return {
        QStringLiteral("retdecl"),
        QString::fromUtf8("declaración mensual de agentes de retención (formulario 0947)"),
        {QString(), QStringLiteral("--import DIR RUC PERIODO [--save]"),
         QStringLiteral("--print RUC PERIODO declaracion|anexos [--correl C] [--pdf PDF]"),
         QStringLiteral("--view REPORTE"), QStringLiteral("--backup [ARCHIVO]"),
         QStringLiteral("--restore ARCHIVO"), QStringLiteral("--history RUC PERIODO"),
         QStringLiteral("--export RUC PERIODO ARCHIVO [--correl C] [--force]")},
        {QString::fromUtf8(
             "Sin argumentos abre la ventana del módulo, que solo arranca desde la ventana del "
             "integrador («Velkar»): allí se preparan, validan, graban, imprimen y envían las "
             "declaraciones."),
         QString::fromUtf8("Las entradas siguientes trabajan sin ventana y sin integrador, para "
                           "guiones; RUC es el del contribuyente y PERIODO tiene la forma "
                           "aaaamm.")},
        {{QStringLiteral("--import"), QStringLiteral("DIR RUC PERIODO"),
          QString::fromUtf8("importa DIR/0947<RUC><PERIODO>.TXT a la declaración e imprime "
                            "«N Transferidos» y «M Rechazados»")},
         {QStringLiteral("--save"), QString(),
          QString::fromUtf8("con --import, graba la declaración como «Grabar»")},
         {QStringLiteral("--print"), QStringLiteral("RUC PERIODO declaracion|anexos"),
          QString::fromUtf8("imprime la declaración o sus anexos en la impresora "
                            "predeterminada")},
         {QStringLiteral("--correl"), QStringLiteral("C"),
          QString::fromUtf8("con --print o --export, la copia enviada de correlativo C")},
         {QStringLiteral("--pdf"), QStringLiteral("PDF"),
          QString::fromUtf8("con --print, escribe el archivo PDF en vez de imprimir")},
         {QStringLiteral("--view"), QStringLiteral("REPORTE"),
          QString::fromUtf8("abre en el visor un reporte registrado del directorio de "
                            "reportes")},
         {QStringLiteral("--backup"), QStringLiteral("[ARCHIVO]"),
          QString::fromUtf8("hace una copia de seguridad comprobada de la base de datos")},
         {QStringLiteral("--restore"), QStringLiteral("ARCHIVO"),
          QString::fromUtf8("pone una copia de seguridad en lugar de la base de datos")},
         {QStringLiteral("--history"), QStringLiteral("RUC PERIODO"),
          QString::fromUtf8("imprime el registro de cambios de una declaración")},
         {QStringLiteral("--export"), QStringLiteral("RUC PERIODO ARCHIVO"),
          QString::fromUtf8("exporta la declaración (con --correl, la copia enviada C) a un "
                            "libro .xlsx o, si ARCHIVO termina en .csv, a archivos CSV")},
         {QStringLiteral("--force"), QString(),
          QString::fromUtf8("con --export, reemplaza los archivos que ya existan")}},
        {{0, QString::fromUtf8("hecho (la ventana se cerró; la importación no rechazó líneas)")},
         {1, QString::fromUtf8("no hecho, con el motivo dicho (la importación rechazó líneas; "
                               "la ventana no pudo arrancar; --export: un archivo que ya existe "
                               "sin --force, un disco lleno)")},
         {2, QString::fromUtf8("no se ejecutó (uso incorrecto, sin conexión; --export: un "
                               "contribuyente que no es del usuario, una declaración que no "
                               "está grabada)")},
         {3, QString::fromUtf8("--import: otro programa cambió la declaración después de "
                               "abrirla; nada grabado")}},
        {kProfile,
         QString::fromUtf8("Los reportes se escriben y registran en RPT/; los archivos de log "
                           "y de errores de la importación, también. Las copias de seguridad "
                           "van a 0947/respaldos/ del directorio del sistema.")},
        {QStringLiteral("retdecl --import ~/velkar-sample/import 20100070970 201007 --save"),
         QStringLiteral("retdecl --print 20100070970 201007 anexos --pdf anexos.pdf")},
    };
}

// These two exit codes are shared by retcheck and retsumm, so codes 2 and 3 read alike in both.
const UsageExit kNotRun{2, QString::fromUtf8("no se ejecutó (registro inutilizable, sin "
                                             "conexión, un archivo que no se pudo escribir)")};
const UsageExit kBusy{3, QString::fromUtf8("otra copia trabaja sobre la misma base de datos")};

ProgramUsage retcheck() {
    // retcheck has no options of its own, so its listing holds only --help and --version. Its
    // single call takes the record as one quoted argument, as the example shows.
    return {
        QStringLiteral("retcheck"),
        QString::fromUtf8("comprueba una declaración 0947 antes de su envío"),
        {QStringLiteral("REGISTRO")},
        {QString::fromUtf8(
            "Hace las comprobaciones de envío de la declaración que nombra REGISTRO, el "
            "registro de ancho fijo del integrador pasado como UN argumento: posiciones 1-2 "
            "tipo de documento, 3-17 RUC completado con blancos, 18-21 formulario, 22-27 "
            "periodo, 28 semana. Solo lee la base de datos.")},
        {},
        {{0, QString::fromUtf8("la declaración es consistente")},
         {1, QString::fromUtf8("se escribió el informe de inconsistencias")},
         kNotRun,
         kBusy},
        {kProfile,
         QString::fromUtf8("Con inconsistencias escribe TMP/<tipo><ruc><form><periodo><semana>"
                           ".ERR, las inconsistencias numeradas, y la marca .TXT («0947 "
                           "ERROR»); sin ellas borra ambos.")},
        {QStringLiteral("retcheck \"0620100070970    09472010070\"")},
    };
}

ProgramUsage retsumm() {
    // The call form is the same as retcheck's, and exit codes 2 and 3 are the shared kNotRun and
    // kBusy.
    return {
        QStringLiteral("retsumm"),
        QString::fromUtf8("escribe el resumen de un envío de la declaración 0947"),
        {QStringLiteral("REGISTRO")},
        {QString::fromUtf8("Escribe el resumen del envío que nombra REGISTRO (como el de "
                           "retcheck, con el número de envío en las posiciones 29-36) y "
                           "registra su reporte RYP004.")},
        {},
        {{0, QString::fromUtf8("escrito")},
         {1, QString::fromUtf8("un archivo no se pudo escribir entero (un mensaje lo nombra)")},
         kNotRun,
         kBusy},
        {kProfile,
         QString::fromUtf8("Escribe el reporte en RPT/, el resumen RPT/<form><periodo><semana>"
                           "<número>.PRN con su versión .txt, la copia para el integrador en "
                           "TMP/ (.TXT) y añade sus consultas a Trace.txt.")},
        {QStringLiteral("retsumm \"0620100070970    0947201007000000001\"")},
    };
}

ProgramUsage retsetup() {
    // There is a single empty call, so --help shows "Uso: retsetup" and then the indented --help
    // line.
    return {
        QStringLiteral("retsetup"),
        QString::fromUtf8("instala las tablas del módulo 0947 en la base de datos compartida"),
        {QString()},
        {QString::fromUtf8(
            "Crea las tablas del módulo que faltan, lleva las de una versión anterior a la "
            "actual (con una copia de seguridad antes), escribe sus filas de parámetros, "
            "códigos de reporte y catálogo de envío, y las páginas de la ayuda.")},
        {},
        {{0, QString::fromUtf8("instalado")},
         {1, QString::fromUtf8("no pudo empezar (sin SysPath, sin base de datos) o falló una "
                               "sentencia, el catálogo o la ayuda")},
         {2, QString::fromUtf8("uso incorrecto")}},
        {kProfile, QString::fromUtf8("Escribe el catálogo TMP/env947.txt y la ayuda en "
                                     "0947/ayuda/.")},
        {QStringLiteral("HUB000_INI=/srv/velkar/HUB000.INI retsetup")},
    };
}

ProgramUsage hub() {
    // The calls are subcommands, and the options are shared by all of them, so most option texts
    // start by naming the subcommand they serve. The files list holds only the shared profile
    // paragraph.
    return {
        QStringLiteral("hub"),
        QString::fromUtf8("el integrador de prueba del módulo 0947"),
        {QStringLiteral("init DIR [--force] [--ini RUTA] [--user NOMBRE] [--server CONEXIÓN]"),
         QStringLiteral("run [--title T] [--hidden] [--launch]"),
         QStringLiteral("send RUC PERIODO [--ini RUTA]"),
         QStringLiteral("move-to-server CONEXIÓN [--ini RUTA]")},
        {QString::fromUtf8("init prepara en DIR un entorno listo (0947/, RPT/, TMP/, la base "
                           "de datos compartida HUB000.db con filas de ejemplo), escribe "
                           "HUB000.INI y ejecuta retsetup."),
         QString::fromUtf8("run muestra la ventana del integrador, cuyo botón arranca retdecl."),
         QString::fromUtf8("send envía una declaración registrada: retcheck, su copia en las "
                           "tablas del historial y retsumm para su resumen."),
         QString::fromUtf8("move-to-server copia la base de datos del perfil a la base "
                           "PostgreSQL vacía CONEXIÓN y la escribe en el perfil.")},
        {{QStringLiteral("--force"), QString(),
          QString::fromUtf8("init: reemplaza un entorno existente")},
         {QStringLiteral("--ini"), QStringLiteral("RUTA"),
          QString::fromUtf8("el perfil HUB000.INI que se escribe o lee")},
         {QStringLiteral("--user"), QStringLiteral("NOMBRE"),
          QString::fromUtf8("init: el usuario del integrador (CONTADOR)")},
         {QStringLiteral("--server"), QString::fromUtf8("CONEXIÓN"),
          QString::fromUtf8("init: la base de datos en un servidor PostgreSQL")},
         {QStringLiteral("--title"), QStringLiteral("T"),
          QString::fromUtf8("run: el título de la ventana («Velkar»)")},
         {QStringLiteral("--hidden"), QString(), QString::fromUtf8("run: no muestra la ventana")},
         {QStringLiteral("--launch"), QString(),
          QString::fromUtf8("run: arranca retdecl en seguida")}},
        {{0, QString::fromUtf8("hecho")},
         {1, QString::fromUtf8("no hecho (declaración inconsistente o inexistente, fallo de la "
                               "base de datos)")},
         {2, QString::fromUtf8("uso incorrecto")}},
        {kProfile},
        {QStringLiteral("hub init ~/velkar-sample"), QStringLiteral("hub send 20100070970 201007")},
    };
}

QString lines(const QString& prefix, const QStringList& items) {
    // An empty list gives an empty string, and each item ends its own line.
    QString text;
    for (const QString& item : items)
        text += prefix + item + QLatin1Char('\n');
    return text;
}

QString synopsisLines(const ProgramUsage& usage) {
    QStringList calls;
    for (const QString& s : usage.synopsis)
        calls << (s.isEmpty() ? usage.name : usage.name + QLatin1Char(' ') + s);
    calls << usage.name + QStringLiteral(" --help | --version");
    // The first call follows "Uso: ", and the rest are indented by five blanks, the width of that
    // prefix, so they line up. Example: retcheck gives "Uso: retcheck REGISTRO" followed by "
    // retcheck --help | --version".
    QString text = QStringLiteral("Uso: ") + calls.takeFirst() + QLatin1Char('\n');
    return text + lines(QStringLiteral("     "), calls);
}

// `text` broken at blanks into lines of at most 79 characters, each after `indent`.
QString wrapped(const QString& text, int indent) {
    constexpr int kWidth = 79;
    const QString margin(indent, QLatin1Char(' '));
    QString result;
    QString line;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // A word moves to a new line when the margin, the line, a blank and the word together
        // would pass 79. Example: with indent 6 and a line of 70, a 4-letter word needs 81 and
        // starts the next line. A word longer than the width is never cut; it stands alone on an
        // overlong line.
        if (!line.isEmpty() && indent + line.size() + 1 + word.size() > kWidth) {
            result += margin + line + QLatin1Char('\n');
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    // The last line is always written, so an empty text still gives one line that holds only the
    // margin.
    return result + margin + line + QLatin1Char('\n');
}

QString optionLines(const QString& name, const QString& value, const QString& text) {
    const QString head = value.isEmpty() ? name : name + QLatin1Char(' ') + value;
    // The option and its value are set at two blanks, and its text is wrapped below at six.
    return QStringLiteral("  ") + head + QLatin1Char('\n') + wrapped(text, 6);
}

} // namespace

QString moduleVersion() {
    // RET_MODULE_VERSION must expand to a string literal, because QStringLiteral takes only a
    // literal; the version is therefore fixed when the program is built.
    return QStringLiteral(RET_MODULE_VERSION);
}

const QList<ProgramUsage>& programUsages() {
    // The list is a function-local static: it is built on the first call, with initialisation the
    // language makes thread-safe, and it lasts for the program's life, so returned references stay
    // valid. Its order is also the order of each manual page's list of other programs.
    static const QList<ProgramUsage> all{retdecl(), retcheck(), retsumm(), retsetup(), hub()};
    return all;
}

const ProgramUsage& programUsage(const QString& name) {
    for (const ProgramUsage& usage : programUsages()) {
        if (usage.name == name)
            return usage;
    }
    // An unknown name ends the process at once and prints no message, so callers must pass one of
    // the five names above.
    std::abort();
}

QList<UsageOption> listedOptions(const ProgramUsage& usage) {
    // The program's own options come first, and --help and --version close every listing, even for
    // a program that has no options of its own.
    return usage.options +
           QList<UsageOption>{
               {QStringLiteral("--help"), {}, QString::fromUtf8("muestra la ayuda y termina")},
               {QStringLiteral("--version"),
                {},
                QString::fromUtf8("muestra la versión del programa y del módulo y termina")}};
}

QString helpText(const ProgramUsage& usage) {
    // The sections follow the manual page's order: calls, summary, description paragraphs,
    // options, exit codes, files and examples, each headed in Spanish after a blank line.
    QString text = synopsisLines(usage) + QLatin1Char('\n');
    text += usage.name + QStringLiteral(": ") + usage.summary + QStringLiteral(".\n");
    for (const QString& p : usage.description)
        text += QLatin1Char('\n') + wrapped(p, 0);
    text += QString::fromUtf8("\nOpciones:\n");
    for (const UsageOption& o : listedOptions(usage))
        text += optionLines(o.name, o.value, o.text);
    text += QString::fromUtf8("\nCódigos de salida:\n");
    for (const UsageExit& e : usage.exits)
        text += QStringLiteral("  %1  ").arg(e.code) + wrapped(e.text, 5).mid(5);
    text += QStringLiteral("\nArchivos:\n");
    for (const QString& p : usage.files)
        text += wrapped(p, 2);
    text += QStringLiteral("\nEjemplo:\n") + lines(QStringLiteral("  "), usage.examples);
    return text;
}

QString versionText(const ProgramUsage& usage) {
    // The program's name, the module's fixed title and moduleVersion() appear together on one
    // line.
    return usage.name + QString::fromUtf8(" (0947 Agentes de Retención) ") + moduleVersion() +
           QLatin1Char('\n');
}

QString shortUsageText(const ProgramUsage& usage) {
    // This gives the calls plus a pointer to --help; answerCommandLine writes it on standard error
    // after an unknown option.
    return synopsisLines(usage) +
           QString::fromUtf8("Pruebe «%1 --help» para más información.\n").arg(usage.name);
}

} // namespace ret
