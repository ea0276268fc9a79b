#pragma once

#include <memory>

class QxIRouteConverter;

namespace QxApplication {
class QxIApplication;
}

// Makes the route converters of the routing module by kind. The routing module owns the factory.
class QxRouteConverterFactory
{
public:
    enum Kind
    {
        // Lines and end markers on the floors' layers.
        e2D = 0,
        // Describes nothing.
        eNull = 1
    };

    // The application is borrowed; the 2D converter finds the map module and the layers through it.
    explicit QxRouteConverterFactory(QxApplication::QxIApplication* application) : mApplication(application) {}
    QxRouteConverterFactory(const QxRouteConverterFactory&) = delete;
    QxRouteConverterFactory& operator=(const QxRouteConverterFactory&) = delete;
    virtual ~QxRouteConverterFactory() = default;

    // A new converter of the kind, owned by the caller; null for a kind that has none.
    virtual std::unique_ptr<QxIRouteConverter> create(int kind);

    QxApplication::QxIApplication* getApplication() const { return mApplication; }

private:
    QxApplication::QxIApplication* mApplication;
};
