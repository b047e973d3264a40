-- A sent event: handled before the sending handler goes on.
print("Demo: hello from " .. tostring(sFrom) .. " with " .. tostring(nValue))
