// The report template loader: any bytes in a template file. Loading either refuses with a
// reason or gives a template that saves and loads again to the same template (the designer
// saves what it loaded).
#include "fuzzsupport.h"

#include "report/templatexml.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    Fuzz::start(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ReportTemplate report;
    QString error;
    if (!TemplateXml::load(Fuzz::bytes(data, size), &report, &error)) {
        if (error.isEmpty())
            Fuzz::fail("refused without a reason");
        return 0;
    }
    const QByteArray saved = TemplateXml::save(report);
    ReportTemplate again;
    if (!TemplateXml::load(saved, &again, &error))
        Fuzz::fail("a saved template does not load", error);
    if (!(again == report))
        Fuzz::fail("a saved template loads as another", QString::fromUtf8(saved.left(2000)));
    return 0;
}
