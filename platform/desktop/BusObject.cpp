/*
 * Ties an object's presence on the bus to a successful Register: FBus is set only once path and
 * name are both held, and the destructor releases them only then.
 */
#include "BusObject.h"

#include <utility>

TBusObject::TBusObject(QObject& Object, QString Path, QString Name, QDBusConnection::RegisterOptions Exports)
    : FObject(Object), FPath(std::move(Path)), FName(std::move(Name)), FExports(Exports)
{
}

TBusObject::~TBusObject()
{
    if (!FBus)
        return;
    // The name goes first, so it is not left standing without its object.
    FBus->unregisterService(FName);
    FBus->unregisterObject(FPath);
}

bool TBusObject::Register(QDBusConnection Bus)
{
    if (!Bus.isConnected() || !Bus.registerObject(FPath, &FObject, FExports))
        return false;
    if (!Bus.registerService(FName)) {
        Bus.unregisterObject(FPath);
        return false;
    }
    FBus = std::move(Bus);
    return true;
}
