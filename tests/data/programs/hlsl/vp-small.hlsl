uniform float4 uVPModelViewProjRow0 :register(c7);
uniform float4 uVPModelViewProjRow1 :register(c8);
uniform float4 uVPModelViewProjRow2 :register(c9);
uniform float4 uVPModelViewProjRow3 :register(c10);
static const half4 uVPConstant0 = half4( 3.0, 2.0, 1.0, 0.0 );
uniform half4 uVPCustom1 :register(c65);
[optimizeAutoZ(true)]
void main(float4 aPosition : POSITION, half4 aColor : COLOR0, half2 aTexCoord0 : TEXCOORD1, out half4 vColor : COLOR0, out half vFogCoord : FOG, out half2 vTexCoord0 : TEXCOORD0, out float4 oPosition : POSITION)
{
half4 rTmp0;
oPosition.x = dot(uVPModelViewProjRow0, aPosition);
oPosition.y = dot(uVPModelViewProjRow1, aPosition);
oPosition.z = dot(uVPModelViewProjRow2, aPosition);
oPosition.w = dot(uVPModelViewProjRow3, aPosition);
rTmp0 = aColor * uVPCustom1;
vColor = clamp(rTmp0, 0.0, 1.0);
vTexCoord0 = aTexCoord0.xy;
vFogCoord = aPosition.z;
}
