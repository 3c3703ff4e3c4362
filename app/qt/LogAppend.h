// Appending to the event log's QPlainTextEdit by the log's one rule (LogPlace.h): while the
// operator reads (something selected, or scrolled up from the last line) the selection, the
// caret and the first line shown stay on their text as lines arrive and the oldest go;
// otherwise the caret and the view go to the end.
#pragma once

class QPlainTextEdit;
class QString;

// Appends lines ('\n' between them) as lines of their own, in one edit.
void AppendLogLines(QPlainTextEdit& log, const QString& lines);
