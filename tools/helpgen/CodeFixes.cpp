/*
 * Keeps a fixed table that pairs each four-character message code with a correction text in
 * Spanish and, for most codes, one sample of a faulty value and one of the corrected value.
 * codeFixes builds the table once and hands out the same vector on every call, and fixOf searches
 * that vector by exact code and returns a pointer into it. Because both share one static table,
 * every pointer fixOf returns stays valid for as long as the program runs.
 */
#include "tools/helpgen/CodeFixes.h"

#include <cstring>

namespace ret::helpgen {

// The table is a function-local static, so it is built on the first call, with initialization that
// C++11 makes thread-safe, and it is never rebuilt. The reference and every element address
// therefore stay valid until the program exits.
const std::vector<CodeFix>& codeFixes() {
    // Each entry holds the code, the message, a sample that shows the fault and a sample that
    // shows it corrected, for example "1,000.00" becoming "1000.00" under "0885". The entries for
    // "0228" and "9999" leave both samples empty, and the last group only says that the import
    // does not produce that code today. The entries are not sorted, and fixOf depends only on
    // their codes, not on their order.
    static const std::vector<CodeFix> fixes = {
        {"0001",
         "Corrija el RUC del proveedor (campo 1): 11 dígitos, el último es el dígito de "
         "control. Cópielo de su comprobante.",
         "20512345672", "20512345671"},
        {"0221", "El campo 1 es el RUC del proveedor a quien retuvo, no el suyo.", "20100070970",
         "20512345671"},
        {"0003", "Escriba la razón social de la empresa (campo 2), hasta 40 caracteres.",
         "|20512345671|||||", "|20512345671|CONSTRUCTORA PEÑALOZA E HIJOS SAC||||"},
        {"0992",
         "El RUC no empieza con 20 (es de una persona): deje vacío el campo 2 y escriba "
         "los apellidos y nombres en los campos 3 a 5.",
         "10412345679|PEREZ GOMEZ JUAN||||", "10412345679||PEREZ|GOMEZ|JUAN|"},
        {"0853", "Escriba el apellido paterno (campo 3), hasta 20 caracteres.",
         "10412345679|||GOMEZ|JUAN|", "10412345679||PEREZ|GOMEZ|JUAN|"},
        {"0854", "Escriba el apellido materno (campo 4), hasta 20 caracteres.",
         "10412345679||PEREZ||JUAN|", "10412345679||PEREZ|GOMEZ|JUAN|"},
        {"0855", "Escriba los nombres (campo 5), hasta 20 caracteres.",
         "10412345679||PEREZ|GOMEZ||", "10412345679||PEREZ|GOMEZ|JUAN|"},
        {"0993",
         "El RUC empieza con 20 (es de una empresa): deje vacíos los campos 3 a 5 y "
         "escriba la razón social en el campo 2.",
         "20512345671||PEREZ|GOMEZ|JUAN|", "20512345671|CONSTRUCTORA PEÑALOZA E HIJOS SAC||||"},
        {"0239",
         "Quite del nombre los caracteres que no son letras, dígitos, espacios ni uno de "
         ". , - & ' / ( ) \" : ; # ° º ª + _. La Ñ, la Ü y las vocales con tilde sí "
         "valen.",
         "CONSTRUCTORA * SAC", "CONSTRUCTORA PEÑALOZA SAC"},
        {"0857",
         "Corrija la serie. Campos 6 y 8: la serie del comprobante de retención y su "
         "fecha; campos 11 y 13: la serie del comprobante de pago y su fecha. La serie "
         "tiene hasta 4 caracteres, el primero letra (A-Z) o dígito y los demás dígitos, "
         "para todo tipo y fecha (\"XXX\" no vale). Además, antes del 19/07/2010 la "
         "serie del comprobante de retención es solo de dígitos (o empieza con E desde "
         "el 01/01/2009), y la del comprobante de pago también (E desde el 01/01/2009 "
         "salvo el tipo 12; E000 no vale).",
         "E01A (campo 6)", "E001"},
        {"0858",
         "Corrija el número: campo 7, el del comprobante de retención (hasta 8 "
         "dígitos); campo 12, el del comprobante de pago (hasta 8 dígitos, 15 para el "
         "tipo 99). Solo dígitos, mayor que 0.",
         "0 (campo 7)", "1"},
        {"0859",
         "Corrija la fecha en la forma dd/mm/aaaa: campo 8, la del comprobante de "
         "retención; campo 13, la del comprobante de pago.",
         "2010-07-20 (campo 8)", "20/07/2010"},
        {"0989", "La fecha del comprobante de retención (campo 8) no puede ser posterior a hoy.",
         "20/07/2030", "20/07/2010"},
        {"0991",
         "La fecha del comprobante de retención (campo 8) debe ser del mes declarado; "
         "un comprobante de otro mes va en la declaración de ese mes.",
         "05/08/2010 (periodo 07/2010)", "30/07/2010"},
        {"0996", "Escriba el importe pagado (campo 9).", "||", "|1000.00|"},
        {"0884", "El importe pagado (campo 9) no puede ser 0.", "0", "1000.00"},
        {"0885",
         "El importe pagado (campo 9) lleva solo dígitos y un punto decimal: sin comas, "
         "sin S/. ni espacios.",
         "1,000.00", "1000.00"},
        {"0886", "Deje un solo punto decimal en el importe pagado (campo 9).", "1.000.00",
         "1000.00"},
        {"0887", "El importe pagado (campo 9) tiene hasta 12 dígitos enteros.", "1234567890123",
         "123456789012"},
        {"0878", "Un importe pagado con punto tiene hasta 15 caracteres (campo 9).",
         "123456789012.123", "123456789012.12"},
        {"0883", "Escriba el tipo del comprobante de pago (campo 10): 01, 07, 08, 12 o 99.", "03",
         "01"},
        {"0990", "La fecha del comprobante de pago (campo 13) no puede ser posterior a hoy.",
         "20/07/2030", "20/07/2010"},
        {"0868",
         "El comprobante de pago (campo 13) debe ser del mes declarado o de uno "
         "anterior.",
         "05/08/2010 (periodo 07/2010)", "30/06/2010"},
        {"0984", "Escriba el importe del comprobante de pago (campo 14).", "||", "|1180.00|"},
        {"0988", "El importe del comprobante de pago (campo 14) no puede ser 0.", "0.00",
         "1180.00"},
        {"0987",
         "El importe del comprobante de pago (campo 14) lleva solo dígitos y un punto "
         "decimal, sin signo.",
         "-1180.00 (tipo 01)", "1180.00"},
        {"0983",
         "Escriba el importe de la nota de crédito sin signo: el programa lo guarda "
         "negativo.",
         "-320.00 (tipo 07)", "320.00"},
        {"0986", "Deje un solo punto decimal en el importe (campo 14).", "1.180.00", "1180.00"},
        {"0985", "El importe (campo 14) tiene hasta 12 dígitos enteros.", "1234567890123",
         "123456789012"},
        {"0877", "Un importe con punto tiene hasta 15 caracteres (campo 14).", "123456789012.123",
         "123456789012.12"},
        {"0201", "La línea debe tener sus 14 campos, cada uno seguido de \"|\".",
         "20512345671|...|F001|11|20/07/2010|", "20512345671|...|F001|11|20/07/2010|1180.00|"},
        {"0228",
         "Ese comprobante de pago (tipo, serie y número) ya está en la declaración en "
         "pantalla: quite la línea del archivo, o elimine antes el comprobante en la "
         "pestaña \"Retención\".",
         "", ""},
        {"9999",
         "Guarde el archivo como texto (ANSI/Windows-1252, o UTF-8 con su marca), sin "
         "caracteres nulos, y con líneas de no más de 1000 caracteres. Suele ocurrir con "
         "un archivo guardado desde una hoja de cálculo en otra codificación.",
         "", ""},
        {"0532", "La importación no da este código hoy.", "", ""},
        {"0879", "La importación no da este código hoy.", "", ""},
        {"0880", "La importación no da este código hoy.", "", ""},
        {"0881", "La importación no da este código hoy.", "", ""},
        {"0882", "La importación no da este código hoy.", "", ""},
        {"0901", "La importación no da este código hoy.", "", ""},
        {"0982", "La importación no da este código hoy.", "", ""},
        {"0994", "La importación no da este código hoy.", "", ""},
        {"0995", "La importación no da este código hoy.", "", ""},
    };
    // This returns the static vector by reference, so callers read the one shared table and no
    // copy of it is made.
    return fixes;
}

// This is a linear scan over the whole table, so a miss costs one comparison per entry. The
// argument must be a non-null, NUL-terminated string, because it goes straight to strcmp.
const CodeFix* fixOf(const char* code) {
    for (const CodeFix& f : codeFixes()) {
        // strcmp requires the strings to match byte for byte, so there is no trimming or padding.
        // "0884" finds the entry for a paid amount of zero, while "884" or "0884 " finds nothing.
        // If a code ever appeared twice, the first entry with it would win.
        if (std::strcmp(f.code, code) == 0)
            return &f;
    }
    // nullptr means that no entry carries this code, so callers must check for it before they
    // dereference the result.
    return nullptr;
}

} // namespace ret::helpgen
