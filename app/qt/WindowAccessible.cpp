#include "WindowAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>
#include <mutex>

namespace {

QAccessibleInterface* MakeWindowInterface(const QString& className, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (widget == nullptr || !widget->isWindow()) return nullptr;
  // Asked for the object's own class only, and only when that derives from QWidget itself:
  // Qt's factory would make a client of it, while its dialogs and main windows are its own.
  const QMetaObject* own = object->metaObject();
  if (className != QLatin1String(own->className()) ||
      own->superClass() != &QWidget::staticMetaObject)
    return nullptr;
  return new QAccessibleWidget(widget, QAccessible::Window);
}

}  // namespace

void InstallWindowAccessibility() {
  static std::once_flag installed;
  std::call_once(installed, [] { QAccessible::installFactory(&MakeWindowInterface); });
}
