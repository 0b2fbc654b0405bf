#pragma once

// brelkato-admin's commands run in the test's process, with what they print kept.

#include "admin/commands.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

namespace admin_testing {

struct AdminRun {
    int code = 0;
    QString out;
    QString err;
};

inline AdminRun runAdmin(const QStringList& arguments) {
    AdminRun run;
    QTextStream out(&run.out);
    QTextStream err(&run.err);
    run.code = admin::runCommand(arguments, out, err);
    out.flush();
    err.flush();
    return run;
}

} // namespace admin_testing
